#include "social/social_message.h"

namespace tarvik::app {

TARVIK_DEFINE_MESSAGES(SocialMsg, TARVIK_SOCIAL_MESSAGES)

}  // namespace tarvik::app
