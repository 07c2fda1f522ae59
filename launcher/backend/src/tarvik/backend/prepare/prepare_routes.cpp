#include "tarvik/backend/prepare/prepare_routes.h"

#include "tarvik/backend/prepare/profile_graphics.h"
#include "tarvik/backend/prepare/profile_java.h"
#include "tarvik/backend/route_handlers.h"

namespace tarvik {

void register_prepare_handlers() {
  register_route_handler("profile_java_route",
                         [](RouteCall& c) { return profile_java_route(c.state, c.id, nullptr); });
  register_route_handler("set_profile_java", [](RouteCall& c) { return set_profile_java(c.state, c.id, c.body); });
  register_route_handler("profile_graphics_route",
                         [](RouteCall& c) { return profile_graphics_route(c.state, c.id, std::nullopt); });
  register_route_handler("set_profile_graphics", [](RouteCall& c) {
    return set_profile_graphics(c.state, c.id, c.fields["value"].get<std::string>());
  });
}

}  // namespace tarvik
