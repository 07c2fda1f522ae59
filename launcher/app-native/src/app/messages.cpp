#include "app/messages.h"

namespace tarvik::app {

TARVIK_DEFINE_MESSAGES(AppMsg, TARVIK_APP_MESSAGES)

static_assert(static_cast<std::uint32_t>(AppMsg::Idle) + 1 == kAppMessageCount,
              "the catalogue ends with Idle");

}  // namespace tarvik::app
