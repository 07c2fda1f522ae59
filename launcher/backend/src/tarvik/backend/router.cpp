#include "tarvik/backend/router.h"

#include <array>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/route_handlers.h"
#include "tarvik/backend/settings.h"
#include "tarvik/clock.h"
#include "tarvik/text.h"
#include "tarvik/url.h"

namespace tarvik {

namespace fs = std::filesystem;

std::optional<std::uint64_t> parse_u64_text(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    auto d = static_cast<std::uint64_t>(c - '0');
    if (n > (UINT64_MAX - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

namespace {

using R = Result<Json>;

BackendError missing_field() { return BackendError{kMissingField, 400}; }

Result<std::string> required_text(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return fail(missing_field());
  return it->get<std::string>();
}

std::optional<std::string> optional_text(const Json& obj, const char* key) { return json_text(obj, key); }

// Copies required text fields of `from` into the call's fields; the first one missing answers.
Status take_texts(const Json& from, std::initializer_list<const char*> names, RouteCall& c) {
  for (const char* name : names) {
    auto v = required_text(from, name);
    if (!v) return v.failure();
    c.fields[name] = std::move(v).value();
  }
  return {};
}

Status need_network(const BackendState& s) {
  if (s.network_error) return fail(*s.network_error);
  return {};
}

// The tail after a prefix, with the prefix removed as many times as it repeats at the start.
std::string strip_repeated(std::string_view path, std::string_view prefix) {
  while (starts_with(path, prefix)) path.remove_prefix(prefix.size());
  return std::string(path);
}

std::string strip_leading_slashes(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return std::string(path);
}

struct Ctx {
  BackendState& state;
  std::string_view method;
  std::string_view path;
  const Json& body;
  const Json& query;

  RouteCall call() const { return RouteCall{state, body, query, {}, {}, {}, Json::object(), std::string(method)}; }
  R handler(std::string_view name) const {
    RouteCall c = call();
    return call_route_handler(name, c);
  }
  R handler(std::string_view name, RouteCall& c) const { return call_route_handler(name, c); }
  bool is(std::string_view m, std::string_view p) const { return method == m && path == p; }
  bool get(std::string_view p) const { return is("GET", p); }
  bool post(std::string_view p) const { return is("POST", p); }
  bool put(std::string_view p) const { return is("PUT", p); }
  bool del(std::string_view p) const { return is("DELETE", p); }
};

// A route that reads one required text field of the body and hands it on.
R with_text_field(const Ctx& x, const char* field, std::string_view name) {
  RouteCall c = x.call();
  TARVIK_TRY(take_texts(x.body, {field}, c));
  return x.handler(name, c);
}

R with_query_field(const Ctx& x, const char* field, std::string_view name) {
  RouteCall c = x.call();
  TARVIK_TRY(take_texts(x.query, {field}, c));
  return x.handler(name, c);
}

R with_network(const Ctx& x, std::string_view name) {
  TARVIK_TRY(need_network(x.state));
  return x.handler(name);
}

R social_action(const Ctx& x, std::string action, Json payload) {
  RouteCall c = x.call();
  c.action = std::move(action);
  c.fields["payload"] = std::move(payload);
  return x.handler("route_social_action", c);
}

R social_with_network(const Ctx& x, std::string action, Json payload) {
  TARVIK_TRY(need_network(x.state));
  return social_action(x, std::move(action), std::move(payload));
}

// Runs a handler and clears the session proof cache when it succeeded.
R then_clear_proof(const Ctx& x, R result) {
  if (result.ok()) clear_session_proof_cache(x.state);
  return result;
}

std::optional<R> route_accounts(const Ctx& x) {
  if (x.get("/accounts")) return x.handler("read_accounts_locked");
  if (x.del("/accounts")) return then_clear_proof(x, x.handler("serve_delete_accounts"));
  if (x.post("/accounts/active")) {
    auto uuid = required_text(x.body, "uuid");
    if (!uuid) return R(uuid.failure());
    RouteCall c = x.call();
    c.action = "select";
    c.id = *uuid;
    return then_clear_proof(x, x.handler("serve_account_selection", c));
  }
  if (x.post("/accounts/offline")) return with_text_field(x, "name", "serve_add_offline_account");
  if (x.post("/accounts/proof")) return with_network(x, "serve_account_proof");
  if (x.get("/accounts/microsoft")) return with_network(x, "poll_microsoft_sign_in");
  if (x.post("/accounts/microsoft")) return with_network(x, "begin_microsoft_sign_in");
  if (x.del("/accounts/microsoft")) {
    TARVIK_TRY(need_network(x.state));
    auto r = x.handler("cancel_microsoft_sign_in");
    if (!r) return r;
    return R(Json{{"state", "cancelled"}});
  }
  if (x.post("/accounts/microsoft/callback")) {
    TARVIK_TRY(need_network(x.state));
    return with_text_field(x, "callback", "accept_microsoft_sign_in_callback");
  }
  if (x.method == "DELETE" && starts_with(x.path, "/accounts/")) {
    std::string id = percent_decode(x.path.substr(10));
    if (!is_valid_utf8(id) || id.find_first_of("/\\") != std::string::npos)
      return R(fail(400, "Invalid account identifier"));
    RouteCall c = x.call();
    c.action = "remove";
    c.id = id;
    return then_clear_proof(x, x.handler("serve_account_selection", c));
  }
  return std::nullopt;
}

std::optional<R> route_vault(const Ctx& x) {
  if (x.get("/vault/tarvik")) {
    auto r = x.handler("serve_read_vault");
    if (!r) return r;
    // The handler answers {"value": text or null}; the router's copy is wiped after use.
    Json reply{{"value", nullptr}};
    if (r->is_object() && r->contains("value") && (*r)["value"].is_string()) {
      std::string& v = (*r)["value"].get_ref<std::string&>();
      reply["value"] = v;
      wipe_string(v);
    }
    return R(std::move(reply));
  }
  if (x.put("/vault/tarvik")) {
    auto value = required_text(x.body, "value");
    if (!value) return R(value.failure());
    RouteCall c = x.call();
    c.fields["value"] = *value;
    wipe_string(*value);
    auto r = x.handler("serve_write_vault", c);
    if (c.fields["value"].is_string()) wipe_string(c.fields["value"].get_ref<std::string&>());
    if (!r) return r;
    return R(Json{{"ok", true}});
  }
  if (x.del("/vault/tarvik")) {
    auto r = x.handler("serve_delete_vault");
    if (!r) return r;
    return R(Json{{"ok", true}});
  }
  return std::nullopt;
}

std::optional<R> route_settings_and_system(const Ctx& x) {
  auto settings = [&](const char* doc, bool put, bool graphics) -> R {
    std::optional<Json> next;
    if (put) next = x.body;
    auto r = read_config_document(x.state.home, doc, next);
    if (!r) return r;
    if (!graphics) return r;
    RouteCall c = x.call();
    c.fields["document"] = std::move(r).value();
    return x.handler("graphics_defaults", c);
  };
  if (x.get("/settings")) return settings(kSettingsDocument, false, true);
  if (x.put("/settings")) return settings(kSettingsDocument, true, true);
  if (x.get("/interface")) return settings(kInterfaceDocument, false, false);
  if (x.put("/interface")) return settings(kInterfaceDocument, true, false);
  if (x.get("/folders")) {
    auto sync = x.handler("serve_folders");
    if (!sync) return sync;
    Json reply{{"data", utf8_lossy(x.state.home.string())},
               {"logs", utf8_lossy((x.state.home / "logs").string())},
               {"sync", std::move(sync).value()},
               {"shared", nullptr}};
    auto shared = x.handler("shared_options_dir");
    if (shared && shared->is_string()) reply["shared"] = *shared;
    return R(std::move(reply));
  }
  if (x.get("/hardware")) return x.handler("serve_hardware_info");
  if (x.get("/systemcheck")) return x.handler("system_check");
  return std::nullopt;
}

std::optional<R> route_game(const Ctx& x) {
  if (x.get("/versions")) {
    auto versions = x.handler("list_game_versions");
    if (!versions) return versions;
    Json reply{{"versions", std::move(versions).value()}, {"client", nullptr}};
    auto client = x.handler("read_client_manifest");
    if (client && client->is_string()) reply["client"] = *client;
    return R(std::move(reply));
  }
  if (x.get("/versions/warm")) return x.handler("serve_warm_state");
  if (x.post("/versions/warm")) return with_text_field(x, "version", "start_version_warm");
  if (x.del("/versions/warm")) return x.handler("cancel_version_warm");
  if (x.get("/clients")) return x.handler("serve_client_bundle_state");
  if (x.post("/clients/download")) {
    auto it = x.body.find("versions");
    if (it == x.body.end() || !it->is_array() || it->empty() || it->size() > 7) return R(fail(missing_field()));
    auto req = x.handler("read_client_download_request");
    if (!req) return req;
    RouteCall c = x.call();
    c.fields["request"] = std::move(req).value();
    return x.handler("serve_client_download", c);
  }
  if (x.method == "DELETE" && starts_with(x.path, "/clients/")) {
    RouteCall c = x.call();
    c.id = strip_repeated(x.path, "/clients/");
    return x.handler("remove_client_bundle", c);
  }
  if (x.get("/running")) return x.handler("serve_running_games");
  if (x.get("/recovered")) return R(Json{{"files", take_damaged_documents()}});
  if (x.post("/launch")) {
    std::optional<std::string> server;
    if (auto it = x.body.find("server"); it != x.body.end() && !it->is_null()) {
      if (!it->is_string()) return R(fail(400, "Invalid server address"));
      server = it->get<std::string>();
    }
    TARVIK_TRY(need_network(x.state));
    auto id = required_text(x.body, "instanceId");
    if (!id) return R(id.failure());
    std::optional<std::string> world;
    if (auto it = x.body.find("world"); it != x.body.end() && !it->is_null()) {
      if (!it->is_string()) return R(fail(400, "Invalid world"));
      world = it->get<std::string>();
    }
    RouteCall c = x.call();
    c.id = *id;
    c.fields["server"] = optional_string_to_json(server);
    c.fields["world"] = optional_string_to_json(world);
    c.fields["account"] = nullptr;
    return x.handler("serve_launch", c);
  }
  return std::nullopt;
}

std::optional<R> route_profiles_top(const Ctx& x) {
  if (x.get("/instances")) {
    auto list = x.handler("list_profiles");
    if (!list) return list;
    auto running = x.handler("serve_running_games");
    if (!running) return running;
    Json reply = std::move(list).value();
    const Json& ids = (*running)["running"];
    for (auto& item : reply["instances"]) {
      Json id = item.contains("id") ? item["id"] : Json(nullptr);
      bool is_running = false;
      for (const auto& r : ids)
        if (json_values_equal(r, id)) is_running = true;
      item["running"] = is_running;
    }
    return R(std::move(reply));
  }
  if (x.post("/instances")) {
    RouteCall c = x.call();
    TARVIK_TRY(take_texts(x.body, {"name", "version"}, c));
    return x.handler("create_profile", c);
  }
  if (x.post("/imports")) return with_text_field(x, "planId", "run_profile_import");
  if (x.post("/imports/plan")) {
    RouteCall c = x.call();
    TARVIK_TRY(take_texts(x.body, {"name", "version"}, c));
    c.fields["content"] = x.body.contains("content") ? x.body["content"] : Json(nullptr);
    return x.handler("build_import_plan", c);
  }
  if (x.post("/backups/restore")) return x.handler("import_profile_backup");
  if (x.post("/modpacks")) {
    RouteCall c = x.call();
    TARVIK_TRY(take_texts(x.body, {"projectId", "name"}, c));
    return x.handler("install_modpack_from_project", c);
  }
  if (x.post("/modpacks/file")) {
    auto path = required_text(x.body, "path");
    if (!path) return R(path.failure());
    RouteCall c = x.call();
    c.fields["path"] = *path;
    c.fields["name"] = optional_string_to_json(optional_text(x.body, "name"));
    return x.handler("import_modpack_file", c);
  }
  return std::nullopt;
}

std::optional<R> route_wardrobe(const Ctx& x) {
  if (x.get("/skins")) return x.handler("serve_list_skins");
  if (x.post("/skins")) return x.handler("serve_add_skin");
  if (x.post("/skins/update")) return x.handler("serve_update_skin");
  if (x.post("/skins/equip")) {
    auto id = required_text(x.body, "id");
    if (!id) return R(id.failure());
    TARVIK_TRY(need_network(x.state));
    RouteCall c = x.call();
    c.fields["id"] = *id;
    return x.handler("serve_equip_skin", c);
  }
  if (x.get("/skins/player")) return with_query_field(x, "name", "serve_player_skin_lookup");
  if (x.get("/skins/sources")) return x.handler("import_official_skins");
  if (x.get("/skins/profile")) {
    TARVIK_TRY(need_network(x.state));
    RouteCall c = x.call();
    c.fields["fresh"] = x.query.contains("fresh") && x.query["fresh"] == "1";
    return x.handler("serve_skin_profile", c);
  }
  if (x.method == "DELETE" && starts_with(x.path, "/skins/")) {
    RouteCall c = x.call();
    c.id = strip_repeated(x.path, "/skins/");
    return x.handler("serve_delete_skin", c);
  }
  if (x.get("/capes")) return with_network(x, "serve_list_capes");
  if (x.post("/capes/active")) return with_network(x, "serve_set_active_cape");
  if (x.post("/capes/custom")) return social_with_network(x, "cape/upload", x.body);
  if (x.del("/capes/custom")) return social_with_network(x, "cape/remove", Json::object());
  if (x.post("/capes/custom/check")) return with_text_field(x, "path", "custom_cape_check");
  if (x.get("/locker")) return x.handler("serve_read_locker");
  if (x.get("/locker/pet")) return x.handler("serve_read_locker_pet");
  if (x.post("/locker/pet")) return x.handler("serve_set_locker_pet");
  if (x.post("/locker/slot")) return x.handler("serve_set_locker_slot");
  if (x.post("/locker/equip")) return x.handler("serve_equip_locker_item");
  if (x.get("/locker/image")) return with_query_field(x, "id", "serve_locker_image");
  if (x.get("/locker/loadouts")) return x.handler("serve_list_loadouts");
  if (x.post("/locker/loadouts")) return x.handler("serve_save_loadout");
  if (x.post("/locker/loadouts/wear")) return x.handler("serve_wear_loadout");
  if (x.post("/locker/loadouts/delete")) return x.handler("serve_delete_loadout");
  if (x.post("/locker/loadouts/move")) return x.handler("serve_move_loadout");
  if (x.post("/locker/loadouts/rename")) return x.handler("serve_rename_loadout");
  return std::nullopt;
}

std::optional<R> route_social(const Ctx& x) {
  if (x.get("/social")) return social_with_network(x, "state", Json::object());
  if (x.get("/social/poll")) {
    std::uint64_t since = 0;
    if (x.query.contains("since")) {
      auto v = parse_u64_text(x.query["since"].get<std::string>());
      if (!v) return R(fail(400, "Invalid friends cursor"));
      since = *v;
    }
    return social_with_network(x, "poll", Json{{"since", since}});
  }
  if (x.get("/social/messages")) {
    TARVIK_TRY(need_network(x.state));
    Json before = nullptr;
    if (x.query.contains("before"))
      if (auto v = parse_u64_text(x.query["before"].get<std::string>())) before = *v;
    return social_action(x, "messages", Json{{"with", optional_text(x.query, "with").value_or("")}, {"before", before}});
  }
  if (x.get("/social/directory"))
    return social_with_network(x, "directory", Json{{"q", optional_text(x.query, "q").value_or("")}});
  if (x.get("/social/avatar"))
    return social_with_network(x, "avatar/get", Json{{"hash", optional_text(x.query, "hash").value_or("")}});
  if (x.get("/social/cloud")) return social_with_network(x, "cloud/list", Json::object());
  if (x.post("/social/join")) {
    TARVIK_TRY(need_network(x.state));
    auto account = x.handler("read_active_account_locked");
    if (!account) return account;
    auto joined = social_action(x, "join", x.body);
    if (!joined) return joined;
    RouteCall ac = x.call();
    ac.fields["account"] = *account;
    auto active = x.handler("active_account_route", ac);
    if (!active) return active;
    auto id = required_text(x.body, "instanceId");
    if (!id) return R(id.failure());
    auto address = required_text(*joined, "address");
    if (!address) return R(address.failure());
    RouteCall c = x.call();
    c.id = *id;
    c.fields["server"] = *address;
    c.fields["world"] = nullptr;
    c.fields["account"] = std::move(account).value();
    return x.handler("serve_launch", c);
  }
  if (x.method == "POST" && starts_with(x.path, "/social/"))
    return social_with_network(x, strip_repeated(x.path, "/social/"), x.body);
  if (x.get("/party")) return social_with_network(x, "party/state", Json::object());
  if (x.method == "POST" && starts_with(x.path, "/party/"))
    return social_with_network(x, strip_leading_slashes(x.path), x.body);
  if (x.get("/voice")) return social_with_network(x, "voice/list", Json::object());
  if (x.method == "POST" && starts_with(x.path, "/voice/"))
    return social_with_network(x, strip_leading_slashes(x.path), x.body);
  if (x.get("/news")) return x.handler("serve_news");
  if (x.post("/news/vote")) {
    auto r = social_with_network(x, "news/vote", x.body);
    if (!r) return r;
    const Json& poll = r->is_object() && r->contains("poll") ? (*r)["poll"] : *r;
    RouteCall c = x.call();
    c.fields["poll"] = poll;
    auto read = x.handler("read_news_poll", c);
    return R(Json{{"poll", read.ok() ? read.value() : Json(nullptr)}});
  }
  return std::nullopt;
}

std::optional<R> route_fairplay_servers_media(const Ctx& x) {
  if (x.get("/shield")) return x.handler("serve_shield_status");
  if (x.get("/fairplay")) return x.handler("serve_fairplay_state");
  if (x.get("/fairplay/reports")) return x.handler("serve_fairplay_reports");
  if (x.method == "DELETE" && starts_with(x.path, "/fairplay/reports/")) {
    RouteCall c = x.call();
    c.id = strip_repeated(x.path, "/fairplay/reports/");
    return x.handler("serve_delete_fairplay_report", c);
  }
  if (x.put("/fairplay/rules")) return x.handler("serve_save_fairplay_rules");
  if (x.get("/servers")) return x.handler("serve_list_servers");
  if (x.post("/servers")) return x.handler("serve_save_server");
  if (x.get("/servers/ping")) return with_query_field(x, "address", "ping_server");
  if (x.method == "DELETE" && starts_with(x.path, "/servers/")) {
    RouteCall c = x.call();
    c.id = strip_repeated(x.path, "/servers/");
    return x.handler("serve_delete_server", c);
  }
  if (x.get("/stats/playtime")) return x.handler("serve_playtime_stats");
  if (x.get("/media")) {
    RouteCall c = x.call();
    c.fields["kind"] = optional_text(x.query, "kind").value_or("clips");
    return x.handler("serve_list_media", c);
  }
  auto media_fields = [&](RouteCall& c) { return take_texts(x.query, {"kind", "profile", "file"}, c); };
  if (x.del("/media")) {
    RouteCall c = x.call();
    TARVIK_TRY(media_fields(c));
    return x.handler("serve_delete_media", c);
  }
  if (x.get("/media/thumb") || x.get("/media/frame")) {
    RouteCall c = x.call();
    TARVIK_TRY(media_fields(c));
    auto i = parse_u64_text(optional_text(x.query, "i").value_or("0"));
    if (!i) return R(fail(400, "Invalid frame number"));
    c.fields["i"] = *i;
    c.action = x.path == "/media/thumb" ? "thumbnail" : "frame";
    return x.handler("preview_clip", c);
  }
  return std::nullopt;
}

// ----- profile sub-router ------------------------------------------------------------------

struct ProfileRoute {
  const char* method;
  const char* tail;  // segments after the identifier, joined by "/"
  const char* handler;
};

R profile_folder(const Ctx& x, const std::string& id, RouteCall& c) {
  auto dir = resolve_profile_dir(x.state.home, id);
  if (!dir) return dir.failure();
  c.profile_dir = *dir;
  return Json(nullptr);
}

bool live_alive(const Ctx& x, RouteCall& c) {
  RouteCall probe = x.call();
  probe.id = c.id;
  probe.profile_dir = c.profile_dir;
  auto r = x.handler("is_live_game_alive", probe);
  return r.ok() && r->is_boolean() && r->get<bool>();
}

R route_profile(const Ctx& x) {
  std::string rest = strip_repeated(x.path, "/instances/");
  auto segments = split(rest, '/');
  const std::string id = segments[0];
  const std::size_t n = segments.size();
  const std::string second = n > 1 ? segments[1] : std::string();
  RouteCall c = x.call();
  c.id = id;

  if (x.method != "GET") TARVIK_TRY(stop_parked_game(*x.state.running_games, id));
  if (x.method == "POST" && n > 1 && second == "release") return Json{{"ok", true}};

  if (x.method == "GET" && n > 1 && second == "log") {
    TARVIK_TRY(profile_folder(x, id, c));
    if (n == 2) {
      auto number = [&](const char* f) -> std::uint64_t {
        auto t = optional_text(x.query, f);
        auto v = t ? parse_u64_text(*t) : std::nullopt;
        return v.value_or(0);
      };
      c.fields["after"] = number("after");
      c.fields["run"] = number("run");
      return x.handler("read_live_log", c);
    }
    if (segments[2] == "files") return x.handler("watch_game_logs", c);
    if (segments[2] == "file") {
      c.fields["kind"] = optional_text(x.query, "kind").value_or("");
      c.fields["name"] = optional_text(x.query, "name").value_or("");
      auto r = x.handler("read_log_file", c);
      if (!r) return fail(400, "That log file could not be read.");
      return r;
    }
    return fail(400, "Unknown log route");
  }

  if (n > 1 && second == "doctor") {
    TARVIK_TRY(profile_folder(x, id, c));
    if (n > 3) return fail(400, "Invalid Doctor route");
    c.action = n == 3 ? segments[2] : "check";
    if (x.method == "POST" && c.action == "play-anyway") {
      auto diag = required_text(x.body, "diagnosisId");
      if (!diag) return diag.failure();
      c.fields["diagnosisId"] = *diag;
      return x.handler("handle_play_anyway_route", c);
    }
    if (x.method == "GET" && c.action == "pending") return x.handler("handle_doctor_pending_route", c);
    return x.handler("handle_doctor_route", c);
  }

  if (n == 3 && second == "integrity") {
    TARVIK_TRY(profile_folder(x, id, c));
    if (x.method == "POST" && segments[2] == "restore") return x.handler("verify_profile_copy", c);
    if (x.method == "GET" && segments[2] == "status") {
      auto r = x.handler("read_integrity_status", c);
      if (!r) return r;
      return Json{{"tampered", r.value()}};
    }
    return fail(400, "Unknown integrity action");
  }

  if (n == 1) {
    if (x.method == "DELETE") return x.handler("delete_profile", c);
    return fail(501, kPreviewProfileAction);
  }

  std::string tail = second;
  if (n == 3) tail += "/" + segments[2];
  if (n > 3) return fail(501, kPreviewProfileAction);

  // Routes that read fields or decide between a live and a stopped game.
  if (x.method == "GET" && tail == "path") {
    TARVIK_TRY(profile_folder(x, id, c));
    return Json{{"path", utf8_lossy(c.profile_dir.string())}};
  }
  // Routes that read required text fields of the body or the query and hand them on.
  struct FieldRoute {
    const char* method;
    const char* tail;
    bool from_query;
    const char* field;
    const char* second_field;  // or nullptr
    const char* handler;
  };
  static const FieldRoute kFieldRoutes[] = {
      {"POST", "graphics", false, "value", nullptr, "set_profile_graphics"},
      {"POST", "duplicate", false, "name", nullptr, "duplicate_profile"},
      {"POST", "version/plan", false, "version", nullptr, "serve_version_plan"},
      {"DELETE", "items", true, "type", "file", "delete_content_items"},
      {"DELETE", "worlds", true, "world", nullptr, "delete_world_route"},
      {"GET", "worlds/icon", true, "world", nullptr, "world_icon_route"},
      {"POST", "worlds/backup", false, "world", nullptr, "backup_world_route"},
      {"GET", "modpack/compare", true, "version", nullptr, "plan_modpack_update"},
  };
  for (const auto& route : kFieldRoutes) {
    if (x.method != route.method || tail != route.tail) continue;
    const Json& from = route.from_query ? x.query : x.body;
    TARVIK_TRY(take_texts(from, {route.field}, c));
    if (route.second_field) TARVIK_TRY(take_texts(from, {route.second_field}, c));
    return x.handler(route.handler, c);
  }
  if (x.method == "POST" && tail == "version") {
    auto version = required_text(x.body, "version");
    if (!version) return version.failure();
    Json plan = nullptr;
    if (auto it = x.body.find("planId"); it != x.body.end() && !it->is_null()) {
      if (!it->is_string()) return fail(400, "Invalid plan");
      plan = *it;
    }
    c.fields["version"] = *version;
    c.fields["planId"] = plan;
    return x.handler("serve_change_profile_version", c);
  }
  if (x.method == "POST" && tail == "settings") {
    c.action = "settings";
    return x.handler("save_profile_settings", c);
  }
  if (x.method == "POST" && tail == "rename") {
    c.action = "rename";
    return x.handler("save_profile_settings", c);
  }
  if (x.method == "POST" && tail == "packs") {
    TARVIK_TRY(take_texts(x.body, {"type", "file"}, c));
    auto enabled = x.body.find("enabled");
    if (enabled == x.body.end() || !enabled->is_boolean()) return fail(400, "Missing enabled");
    c.fields["enabled"] = *enabled;
    auto allow = x.body.find("allowIncompatible");
    c.fields["allowIncompatible"] = allow != x.body.end() && allow->is_boolean() && allow->get<bool>();
    TARVIK_TRY(profile_folder(x, id, c));
    return x.handler(live_alive(x, c) ? "set_profile_packs_route" : "serve_set_profile_packs", c);
  }
  if (x.method == "POST" && tail == "install") {
    TARVIK_TRY(profile_folder(x, id, c));
    if (!live_alive(x, c)) return x.handler("serve_install_content", c);
    bool mod = x.body.contains("type") && x.body["type"] == "mod";
    return x.handler(mod ? "install_into_live_game" : "install_downloaded_content", c);
  }
  if (x.method == "POST" && tail == "install-file") {
    TARVIK_TRY(profile_folder(x, id, c));
    if (!live_alive(x, c)) return x.handler("serve_install_file_stopped", c);
    RouteCall kind_call = x.call();
    kind_call.fields["path"] = optional_text(x.body, "path").value_or("");
    auto kind = x.handler("detect_content_kind", kind_call);
    if (!kind) return kind;
    if (*kind == "mod") return fail(409, "Mods can't change while the game is running. Close Minecraft and drop it again.");
    return x.handler("install_local_file", c);
  }
  if (x.method == "POST" && tail == "mod-updates") {
    TARVIK_TRY(profile_folder(x, id, c));
    if (live_alive(x, c)) {
      c.action = "mod-updates";
      return x.handler("apply_live_mod_updates", c);
    }
    return x.handler("serve_apply_mod_updates", c);
  }
  if (x.method == "POST" && tail == "mod-switch") {
    auto file = required_text(x.body, "file");
    if (!file) return file.failure();
    auto enabled = x.body.find("enabled");
    if (enabled == x.body.end() || !enabled->is_boolean()) return fail(400, "Missing enabled");
    c.fields["file"] = *file;
    c.fields["enabled"] = *enabled;
    TARVIK_TRY(profile_folder(x, id, c));
    return x.handler(live_alive(x, c) ? "live_change" : "serve_switch_mod", c);
  }
  if (x.method == "POST" && n == 3 && second == "bisect") {
    c.action = segments[2];
    return x.handler("handle_bisect_route", c);
  }

  static constexpr std::array<ProfileRoute, 19> kPlain = {{
      {"POST", "kill", "kill_game"},
      {"POST", "java", "set_profile_java"},
      {"GET", "java", "profile_java_route"},
      {"GET", "graphics", "profile_graphics_route"},
      {"POST", "shortcut", "create_desktop_shortcut"},
      {"POST", "export", "export_profile"},
      {"POST", "backup", "backup_profile_route"},
      {"POST", "repair", "repair_profile_mods"},
      {"GET", "packs", "read_profile_packs"},
      {"GET", "mod-updates", "list_mod_updates"},
      {"POST", "update-holds", "save_update_holds"},
      {"GET", "live-mods", "read_live_mods"},
      {"GET", "after-close", "read_after_close_changes"},
      {"GET", "crash", "read_last_crash"},
      {"GET", "crash/help", "serve_crash_help"},
      {"GET", "worlds", "read_world_list"},
      {"GET", "modpack", "read_modpack_info"},
      {"GET", "modpack/check", "check_modpack_update"},
      {"POST", "modpack/update", "serve_modpack_update"},
  }};
  for (const auto& route : kPlain)
    if (x.method == route.method && tail == route.tail) return x.handler(route.handler, c);
  if (x.method == "GET" && tail == "verify") return x.handler("compare_modpack_route", c);
  if (x.method == "GET" && tail == "bisect") return x.handler("read_bisect_state", c);
  if (x.method == "POST" && tail == "fairplay/scan") return x.handler("serve_fairplay_scan", c);
  return fail(501, kPreviewProfileAction);
}

R dispatch(const Ctx& x) {
  for (auto group : {route_accounts, route_vault, route_settings_and_system, route_game, route_profiles_top,
                     route_wardrobe, route_social, route_fairplay_servers_media})
    if (auto r = group(x)) return std::move(*r);
  if (x.path.size() >= 11 && starts_with(x.path, "/instances/")) return route_profile(x);
  static constexpr std::array<std::string_view, 8> kKnown = {"/events",    "/folders",     "/accounts",
                                                             "/settings",  "/interface",   "/systemcheck",
                                                             "/accounts/active", "/accounts/offline"};
  for (auto p : kKnown)
    if (x.path == p) return fail(405, kMethodNotAllowed);
  for (auto p : {"/clients", "/instances", "/modpacks", "/servers", "/skins", "/media"})
    if (starts_with(x.path, p)) return fail(501, kPreviewFeature);
  for (auto p : {"/launch", "/running", "/versions", "/accounts/microsoft", "/news", "/shield"})
    if (x.path == p) return fail(501, kPreviewFeature);
  return fail(404, kRouteNotFound);
}

}  // namespace

Result<Json> route_request(BackendState& state, std::string_view method, std::string_view path, const Json& body,
                           const Json& query) {
  install_route_handlers();
  Ctx x{state, method, path, body, query};
  R r = dispatch(x);
  if (!r.ok() && (r.error().status < 100 || r.error().status > 999)) r.error().status = 500;
  return r;
}

}  // namespace tarvik
