#include "tarvik/backend/game_side_routes.h"

#include "tarvik/backend/content/live_routes.h"
#include "tarvik/backend/content/local_install.h"
#include "tarvik/backend/launch/warm_routes.h"
#include "tarvik/backend/prepare/profile_restore.h"
#include "tarvik/backend/system/system_routes.h"

namespace tarvik {

void register_game_side_handlers() {
  register_system_handlers();
  content::register_local_install_handlers();
  content::register_live_handlers();
  register_warm_handlers();
  register_profile_restore_handlers();
}

}  // namespace tarvik
