#pragma once
// The harness's AT-SPI client: reads a program's accessibility tree from the accessibility bus
// of the process's session bus (DBUS_SESSION_BUS_ADDRESS at the first call).
#include <sys/types.h>

#include <vector>

#include "harness/window_harness.h"

namespace tarvik::harness {

std::vector<Control> read_accessibility_tree(pid_t pid);

}  // namespace tarvik::harness
