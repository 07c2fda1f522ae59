#pragma once
// The profile's own trash is one of the shared file services; the back end's callers reach it
// through this name.
#include "files/trash.h"
