#include "window_test_support.h"

namespace tarvik::app::test {

TARVIK_DEFINE_MESSAGES(OneWindowMsg, ONE_WINDOW_MESSAGES)

}  // namespace tarvik::app::test
