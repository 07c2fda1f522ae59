#pragma once
// The file-drop message family: files hovering over a window of the launcher, leaving it, and
// dropped on it (`Dropped` carries the file's path as a `std::string`).
#include "tarvik/ui/message.h"

namespace tarvik::app {

#include "drop/file_drop_messages.def"

TARVIK_DECLARE_MESSAGES(FileDropMsg, TARVIK_FILE_DROP_MESSAGES);

}  // namespace tarvik::app
