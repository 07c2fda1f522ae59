#include "tarvik/backend/profiles/profile_routes.h"

#include "tarvik/backend/profiles/profile_create.h"
#include "tarvik/backend/profiles/profile_delete.h"
#include "tarvik/backend/profiles/profile_duplicate.h"
#include "tarvik/backend/profiles/profile_settings.h"
#include "tarvik/backend/route_handlers.h"

namespace tarvik {

namespace {

const std::string& field(const RouteCall& c, const char* name) { return c.fields.at(name).get_ref<const std::string&>(); }

}  // namespace

void register_profile_handlers() {
  register_route_handler("create_profile",
                         [](RouteCall& c) { return create_profile(c.state, field(c, "name"), field(c, "version")); });
  register_route_handler("save_profile_settings",
                         [](RouteCall& c) { return save_profile_settings(c.state, c.id, c.action, c.body); });
  register_route_handler("delete_profile", [](RouteCall& c) { return delete_profile(c.state, c.id); });
  register_route_handler("duplicate_profile",
                         [](RouteCall& c) { return duplicate_profile(c.state, c.id, field(c, "name")); });
}

}  // namespace tarvik
