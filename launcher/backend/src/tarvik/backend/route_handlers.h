#pragma once
// The handlers behind the route table, by name. A route whose handler is not registered answers
// "This feature is not available in this preview build." (501): that is the one place where a
// subsystem that is not part of this build shows up.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "tarvik/backend/backend_state.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kPreviewFeature = "This feature is not available in this preview build.";

// What the router hands a handler: the state, the request's body and query, the identifier or
// tail taken from the path, the profile folder when the route resolved it, and the fields the
// router read and checked (under their body names).
struct RouteCall {
  BackendState& state;
  const Json& body;
  const Json& query;
  std::string id;
  std::string action;
  std::filesystem::path profile_dir;
  Json fields = Json::object();
  std::string method;
};

using RouteHandler = std::function<Result<Json>(RouteCall&)>;

void register_route_handler(std::string name, RouteHandler handler);
bool has_route_handler(std::string_view name);
// Calls the named handler, or answers 501 when this build has none.
Result<Json> call_route_handler(std::string_view name, RouteCall& call);

// Registers every handler this build offers (idempotent).
void install_route_handlers();

}  // namespace tarvik
