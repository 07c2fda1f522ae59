#include "app_test_support.h"

namespace tarvik::app::test {
TARVIK_DEFINE_MESSAGES(TestMsg, APP_TEST_MESSAGES)
}  // namespace tarvik::app::test
