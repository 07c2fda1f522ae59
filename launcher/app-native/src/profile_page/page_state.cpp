#include "profile_page/page_state.h"

namespace tarvik::app {

ProfilePageState new_profile_page_state(std::string profile_id, std::string name, std::string game_version,
                                        std::string loader) {
  ProfilePageState page;
  page.profile_id = std::move(profile_id);
  page.name = std::move(name);
  page.game_version = std::move(game_version);
  page.loader = std::move(loader);
  return page;
}

}  // namespace tarvik::app
