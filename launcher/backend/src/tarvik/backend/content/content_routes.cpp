#include "tarvik/backend/content/content_routes.h"

#include "tarvik/backend/launch/game_table.h"
#include "tarvik/backend/content/install.h"
#include "tarvik/backend/content/live_state.h"
#include "tarvik/backend/content/repair.h"
#include "tarvik/backend/content/updates.h"
#include "tarvik/backend/route_handlers.h"

namespace tarvik {

using namespace tarvik::content;

namespace {

// Runs `job` while the profile is claimed (after a parked game of it was ended).
template <class F>
Result<Json> while_marked(RouteCall& c, F&& job) {
  return guard_profile_change(c.state.running_games, c.id, std::forward<F>(job));
}

}  // namespace

void register_content_handlers() {
  register_route_handler("install_downloaded_content",
                         [](RouteCall& c) { return install_downloaded_content(c.state, c.id, c.body); });
  register_route_handler("serve_install_content", [](RouteCall& c) {
    return while_marked(c, [&] { return install_downloaded_content(c.state, c.id, c.body); });
  });
  register_route_handler("serve_switch_mod", [](RouteCall& c) {
    return while_marked(c, [&]() -> Result<Json> {
      auto name = toggle_mod_file(c.profile_dir, c.fields["file"].get<std::string>(), c.fields["enabled"].get<bool>());
      if (!name) return name.failure();
      return Json{{"file", *name}, {"live", false}, {"running", false}};
    });
  });
  register_route_handler("serve_apply_mod_updates", [](RouteCall& c) {
    return while_marked(c, [&] { return apply_mod_updates(c.state, c.id, c.body); });
  });
  register_route_handler("list_mod_updates", [](RouteCall& c) { return list_mod_updates(c.state, c.id); });
  register_route_handler("save_update_holds", [](RouteCall& c) { return save_update_holds(c.state, c.id, c.body); });
  register_route_handler("repair_profile_mods", [](RouteCall& c) { return repair_profile_mods(c.state, c.id); });
  register_route_handler("read_after_close_changes",
                         [](RouteCall& c) { return read_after_close_changes(c.state, c.id); });
}

}  // namespace tarvik
