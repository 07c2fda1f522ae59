#include "tarvik/backend/servers/saved_servers.h"

#include <arpa/inet.h>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profile_store.h"
#include "tarvik/backend/route_handlers.h"
#include "tarvik/text.h"
#include "tarvik/uuid.h"

namespace tarvik {

namespace {

constexpr std::size_t kMaxNameChars = 80;
constexpr std::size_t kMaxHostBytes = 253;
constexpr std::size_t kMaxLabelBytes = 63;

BackendError invalid() { return BackendError{kInvalidSavedServer, 400}; }

bool is_control(char32_t c) { return c <= 0x1f || (c >= 0x7f && c <= 0x9f); }

bool valid_name(std::string_view name) {
  std::u32string chars = utf8_decode_lossy(trim_unicode(name));
  if (chars.empty() || chars.size() > kMaxNameChars) return false;
  for (char32_t c : chars)
    if (is_control(c)) return false;
  return true;
}

bool valid_label(std::string_view label) {
  if (label.empty() || label.size() > kMaxLabelBytes || label.front() == '-' || label.back() == '-') return false;
  for (char c : label)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

}  // namespace

bool is_valid_server_host(std::string_view host) {
  std::string text(host);
  unsigned char address[16];
  if (::inet_pton(AF_INET, text.c_str(), address) == 1 || ::inet_pton(AF_INET6, text.c_str(), address) == 1) return true;
  if (text.empty() || text.size() > kMaxHostBytes) return false;
  for (const std::string& label : split(text, '.'))
    if (!valid_label(label)) return false;
  return true;
}

Status parse_saved_server(const Json& entry) {
  if (!entry.is_object()) return fail(invalid());
  auto id = json_text(entry, "id");
  auto name = json_text(entry, "name");
  auto host = json_text(entry, "host");
  auto port = entry.find("port");
  if (!id || !name || !host || port == entry.end() || !json_is_unsigned_integer(*port)) return fail(invalid());
  if (!parse_uuid(*id) || !valid_name(*name) || !is_valid_server_host(*host)) return fail(invalid());
  auto number = port->get<std::uint64_t>();
  if (number < 1 || number > 65535) return fail(invalid());
  return {};
}

Result<Json> read_saved_servers(const Json& list) {
  if (!list.is_array()) return fail(invalid());
  for (const Json& entry : list) TARVIK_TRY(parse_saved_server(entry));
  return Json{{"servers", list}};
}

Status append_saved_server(Json& list, Json entry) {
  if (!list.is_array() || list.size() >= kMaxSavedServers) return fail(invalid());
  for (const Json& stored : list) TARVIK_TRY(parse_saved_server(stored));
  list.push_back(std::move(entry));
  return {};
}

Status remove_saved_server(Json& list, std::string_view id) {
  if (list.is_array())
    for (auto it = list.begin(); it != list.end(); ++it)
      if (auto stored = json_text(*it, "id"); it->is_object() && stored && *stored == id) {
        list.erase(it);
        return {};
      }
  return fail(404, kServerNotFound);
}

Result<Json> serve_list_servers(const std::filesystem::path& home) {
  Json reply;
  TARVIK_TRY(read_saved_document(home, "servers.json", [&reply](DocumentView& view) -> Status {
    auto read = read_saved_servers(view.doc);
    if (!read) return read.failure();
    reply = std::move(read).value();
    return {};
  }));
  return reply;
}

Result<Json> serve_save_server(const std::filesystem::path& home, const Json& body) {
  if (!body.is_object()) return fail(invalid());
  auto name = json_text(body, "name");
  auto host = json_text(body, "host");
  if (!name || !host) return fail(invalid());
  auto id = new_profile_id();
  if (!id) return id.failure();
  Json entry = body;
  entry["id"] = *id;
  entry["name"] = trim_unicode(*name);
  entry["host"] = trim_unicode(*host);
  if (!entry.contains("port")) entry["port"] = kDefaultGamePort;
  TARVIK_TRY(parse_saved_server(entry));
  if (auto profile = entry.find("instanceId"); profile != entry.end() && !profile->is_null()) {
    if (!profile->is_string()) return fail(invalid());
    auto dir = resolve_profile_dir(home, profile->get<std::string>());
    if (!dir) return dir.failure();
  }
  TARVIK_TRY(update_saved_document(home, "servers.json", [&entry](DocumentView& view) {
    return append_saved_server(view.doc, std::move(entry));
  }));
  return Json{{"created", *id}};
}

Result<Json> serve_delete_server(const std::filesystem::path& home, std::string_view id) {
  if (!parse_uuid(id)) return fail(invalid());
  TARVIK_TRY(update_saved_document(home, "servers.json",
                                   [id](DocumentView& view) { return remove_saved_server(view.doc, id); }));
  return Json{{"deleted", std::string(id)}};
}

void register_server_handlers() {
  register_route_handler("serve_list_servers", [](RouteCall& c) { return serve_list_servers(c.state.home); });
  register_route_handler("serve_save_server", [](RouteCall& c) { return serve_save_server(c.state.home, c.body); });
  register_route_handler("serve_delete_server", [](RouteCall& c) { return serve_delete_server(c.state.home, c.id); });
}

}  // namespace tarvik
