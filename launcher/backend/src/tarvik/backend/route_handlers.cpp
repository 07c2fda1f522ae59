#include "tarvik/backend/route_handlers.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "tarvik/backend/auth/account_routes.h"
#include "tarvik/backend/auth/microsoft_sign_in.h"
#include "tarvik/backend/auth/offline_and_proof.h"
#include "tarvik/backend/bundle/bundle_routes.h"
#include "tarvik/backend/content/content_routes.h"
#include "tarvik/backend/game_side_routes.h"
#include "tarvik/backend/hardware/graphics_detection.h"
#include "tarvik/backend/launch/game_logs.h"
#include "tarvik/backend/launch/launch_routes.h"
#include "tarvik/backend/modpacks/modpack_routes.h"
#include "tarvik/backend/packs/pack_selection.h"
#include "tarvik/backend/playtime/playtime_stats.h"
#include "tarvik/backend/profiles/listing.h"
#include "tarvik/backend/profiles/profile_routes.h"
#include "tarvik/backend/prepare/prepare_routes.h"
#include "tarvik/backend/servers/saved_servers.h"
#include "tarvik/backend/settings.h"

namespace tarvik {

namespace {

struct Registry {
  std::shared_mutex mu;
  std::unordered_map<std::string, RouteHandler> handlers;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void register_route_handler(std::string name, RouteHandler handler) {
  auto& r = registry();
  std::unique_lock l(r.mu);
  r.handlers[std::move(name)] = std::move(handler);
}

bool has_route_handler(std::string_view name) {
  auto& r = registry();
  std::shared_lock l(r.mu);
  return r.handlers.count(std::string(name)) > 0;
}

Result<Json> call_route_handler(std::string_view name, RouteCall& call) {
  RouteHandler handler;
  {
    auto& r = registry();
    std::shared_lock l(r.mu);
    auto it = r.handlers.find(std::string(name));
    if (it == r.handlers.end()) return fail(501, kPreviewFeature);
    handler = it->second;
  }
  return handler(call);
}

// ---------------------------------------------------------------------------------------------
// The handlers of this build. Every route of the table whose handler is not listed here answers
// 501 "This feature is not available in this preview build."; a subsystem plugs in by adding
// its handlers below.
// ---------------------------------------------------------------------------------------------
void install_route_handlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Handler sets of the subsystems in this build, one line each.
    register_account_handlers();
    register_microsoft_sign_in_handlers();
    register_offline_and_proof_handlers();
    bundle::register_bundle_handlers();
    register_content_handlers();
    register_profile_handlers();
    register_prepare_handlers();
    register_hardware_handlers();
    register_launch_handlers();
    register_game_log_handlers();
    packs::register_pack_handlers();
    modpacks::register_modpack_handlers();
    register_playtime_handlers();
    register_server_handlers();
    register_game_side_handlers();

    register_route_handler("list_profiles", [](RouteCall& c) { return list_profiles(c.state); });
  });
}

}  // namespace tarvik
