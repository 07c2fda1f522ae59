#pragma once
// The player's saved game servers in config/servers.json: GET /servers lists them, POST
// /servers adds one, DELETE /servers/{id} removes one.
#include <filesystem>
#include <string_view>

#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kInvalidSavedServer = "Enter a valid server name, host and port.";
inline constexpr const char* kServerNotFound = "Server not found.";
inline constexpr std::size_t kMaxSavedServers = 1000;
inline constexpr std::uint16_t kDefaultGamePort = 25565;

// An IPv4 address, an IPv6 address without brackets, or a host name of dot-separated labels.
bool is_valid_server_host(std::string_view host);

// One stored or requested entry against the rules; 400 "Enter a valid server name, host and
// port." when it breaks one.
Status parse_saved_server(const Json& entry);
// Every entry of the list checked; the GET reply.
Result<Json> read_saved_servers(const Json& list);
// Appends after checking the room and every entry already there.
Status append_saved_server(Json& list, Json entry);
// Removes the first entry whose id is exactly `id`; 404 "Server not found." otherwise.
Status remove_saved_server(Json& list, std::string_view id);

Result<Json> serve_list_servers(const std::filesystem::path& home);
Result<Json> serve_save_server(const std::filesystem::path& home, const Json& body);
Result<Json> serve_delete_server(const std::filesystem::path& home, std::string_view id);

// The three routes' handlers, under their names in the route table.
void register_server_handlers();

}  // namespace tarvik
