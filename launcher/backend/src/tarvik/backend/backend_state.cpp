#include "tarvik/backend/backend_state.h"
