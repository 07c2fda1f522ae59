#pragma once
// The back end's router: chooses the route by method and path, performs the checks a route
// family shares, reads the fields it passes on and calls the handler.
#include <string_view>

#include "tarvik/backend/backend_state.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kRouteNotFound = "Route not found";
inline constexpr const char* kMethodNotAllowed = "Method not allowed";
inline constexpr const char* kMissingField = "Missing or invalid field";
inline constexpr const char* kPreviewProfileAction = "This profile action is not available in this preview build.";

// `method` is the upper-case text of a standard method or an extension method's own text;
// `query` holds the query fields as strings.
Result<Json> route_request(BackendState& state, std::string_view method, std::string_view path, const Json& body,
                           const Json& query);

// An unsigned 64-bit decimal text with an optional leading "+".
std::optional<std::uint64_t> parse_u64_text(std::string_view text);

}  // namespace tarvik
