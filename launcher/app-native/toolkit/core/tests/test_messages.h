#pragma once
#include "tarvik/ui/message.h"

namespace tarvik::ui::test {

#define TEST_PAGE_MESSAGES(X) X(0, Opened) X(1, Renamed) X(2, Closed)
TARVIK_DECLARE_MESSAGES(PageMsg, TEST_PAGE_MESSAGES);

#define TEST_APP_MESSAGES(X) \
  X(0, Library)              \
  X(1, Tick)                 \
  X(2, Pressed)              \
  X(3, Entered)              \
  X(4, Exited)               \
  X(5, Scrolled)             \
  X(6, Loaded)               \
  X(7, Later)
TARVIK_DECLARE_MESSAGES(AppMsg, TEST_APP_MESSAGES);

}  // namespace tarvik::ui::test
