#include "drop/file_drop_message.h"

namespace tarvik::app {

TARVIK_DEFINE_MESSAGES(FileDropMsg, TARVIK_FILE_DROP_MESSAGES)

}  // namespace tarvik::app
