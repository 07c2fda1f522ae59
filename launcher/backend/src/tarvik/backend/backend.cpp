#include "tarvik/backend/backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>

#include "tarvik/backend/launch/instant_play.h"
#include "tarvik/backend/router.h"
#include "tarvik/digest.h"
#include "tarvik/platform/known_folders.h"
#include "tarvik/platform/storage.h"
#include "tarvik/random.h"
#include "tarvik/text.h"
#include "tarvik/url.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> env_text(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

Result<void, IoError> check_then_create(const fs::path& dir) {
  auto first = check_storage_target(dir, TargetKind::Folder);
  if (!first) return first;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail(IoError{ec, ec.message()});
  return check_storage_target(dir, TargetKind::Folder);
}

void write_start_line(const fs::path& home) {
  fs::path logs = home / "logs";
  fs::path log = logs / "backend.log";
  if (!check_storage_target(home, TargetKind::Folder) || !check_storage_target(logs, TargetKind::Folder) ||
      !check_storage_target(log, TargetKind::File))
    return;
  auto fd = open_no_follow(log, O_WRONLY | O_APPEND | O_CREAT, 0600);
  if (!fd) return;
  static constexpr char kLine[] = "Tarvik backend starting (in process, inside the launcher window's own process)\n";
  (void)!::write(fd->get(), kLine, sizeof kLine - 1);
}

}  // namespace

Result<fs::path, IoError> backend_home_from_environment() {
  if (auto home = env_text("TARVIK_BACKEND_HOME"); home && !home->empty()) {
    fs::path p(*home);
    if (p.is_relative()) {
      std::error_code ec;
      fs::path cwd = fs::current_path(ec);
      if (ec) return fail(IoError{ec, ec.message()});
      p = cwd / p;
    }
    return p;
  }
  auto profile = KnownFolders().windows_variable("USERPROFILE");
  if (!profile)
    return fail(IoError{std::make_error_code(std::errc::no_such_file_or_directory), "Home folder unavailable"});
  auto flavor = env_text("TARVIK_FLAVOR");
  bool canary = flavor && is_valid_utf8(*flavor) && *flavor == "canary";
  return fs::path(*profile) / (canary ? ".tarvik-canary" : ".tarvik");
}

Result<BackendHandle, IoError> start_backend_at(const fs::path& home) {
  if (auto r = check_storage_target(home, TargetKind::Folder); !r) return r.failure();
  for (const char* sub : {"config", "logs"})
    if (auto r = check_then_create(home / sub); !r) return r.failure();
  if (auto r = check_storage_target(home / "logs" / "backend.log", TargetKind::File); !r) return r.failure();

  write_start_line(home);

  unsigned char token[24];
  if (!system_random(token, sizeof token))
    return fail(IoError{std::make_error_code(std::errc::io_error), "No randomness for the backend token"});
  std::string token_text = to_hex(token, sizeof token);
  wipe_memory(token, sizeof token);

  auto state = std::make_shared<BackendState>();
  state->network = std::make_shared<NetworkContext>();
  state->home = home;
  state->self = state;
  auto digest = sha256_digest(token_text);
  std::memcpy(state->token_digest.data(), digest.data(), state->token_digest.size());
  wipe_string(token_text);
  return BackendHandle{state};
}

Result<BackendHandle, IoError> start_backend_in_process() {
  auto home = backend_home_from_environment();
  if (!home) return home.failure();
  auto started = start_backend_at(*home);
  if (started) start_instant_play(started->state);
  return started;
}

namespace {
std::once_flag g_slot_once;
std::atomic<bool> g_slot_set{false};
BackendSlotValue g_slot;
std::mutex g_slot_wait_mu;
std::condition_variable g_slot_wait_cv;
}  // namespace

bool store_backend_slot(BackendSlotValue value) {
  bool stored = false;
  std::call_once(g_slot_once, [&] {
    g_slot = std::move(value);
    {
      std::lock_guard lock(g_slot_wait_mu);
      g_slot_set.store(true, std::memory_order_release);
    }
    g_slot_wait_cv.notify_all();
    stored = true;
  });
  return stored;
}

BackendSlotValue wait_backend_slot() {
  std::unique_lock lock(g_slot_wait_mu);
  g_slot_wait_cv.wait(lock, [] { return g_slot_set.load(std::memory_order_acquire); });
  return g_slot;
}

std::optional<BackendSlotValue> read_backend_slot() {
  if (!g_slot_set.load(std::memory_order_acquire)) return std::nullopt;
  return g_slot;
}

void run_backend_start() {
  auto started = start_backend_in_process();
  BackendSlotValue value;
  if (started) value.handle = std::move(started).value();
  else std::cerr << "Tarvik backend could not start: " << started.error().message << "\n";
  store_backend_slot(std::move(value));
}

fs::path copy_backend_home(const BackendHandle& handle) { return handle.state->home; }

namespace {

bool is_token_char(char c) {
  if (std::isalnum(static_cast<unsigned char>(c))) return true;
  return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

Json reply_error(std::uint16_t status, std::string message) {
  return Json{{"status", status}, {"data", Json{{"error", std::move(message)}}}};
}

}  // namespace

Json serve_local_request(const BackendHandle& handle, std::string_view method, std::string_view path,
                         const std::optional<std::string>& body) {
  if (method.empty()) return reply_error(400, "Bad request");
  for (char c : method)
    if (!is_token_char(c)) return reply_error(400, "Bad request");

  std::string_view route_path = path;
  std::optional<std::string_view> query_text;
  if (auto q = path.find('?'); q != std::string_view::npos) {
    route_path = path.substr(0, q);
    query_text = path.substr(q + 1);
  }
  Json query = Json::object();
  if (query_text) {
    if (query_text->size() > kMaxQueryBytes) return reply_error(400, "Query is too long");
    // As a URL parser reads a query: a "#" starts the fragment, tabs and line breaks are
    // dropped and trailing controls and spaces trimmed.
    std::string_view q = *query_text;
    if (auto hash = q.find('#'); hash != std::string_view::npos) q = q.substr(0, hash);
    std::string cleaned;
    for (char c : q)
      if (c != '\t' && c != '\n' && c != '\r') cleaned.push_back(c);
    while (!cleaned.empty() && static_cast<unsigned char>(cleaned.back()) <= 0x20) cleaned.pop_back();
    for (auto& [name, value] : parse_form_fields(cleaned)) {
      if (query.size() >= kMaxQueryFields || value.size() > kMaxQueryValueBytes || query.contains(name))
        return reply_error(400, "Invalid or duplicate query field");
      query[name] = value;
    }
  }
  if (body && body->size() > kMaxBodyBytes) return reply_error(400, "Request body is too large");
  Json body_value = Json::object();
  if (body && !body->empty()) {
    auto parsed = parse_json(*body);
    if (!parsed || !parsed->is_object()) return reply_error(400, "Expected a JSON object");
    body_value = std::move(*parsed);
  }
  Result<Json> routed = [&]() -> Result<Json> {
    try {
      return route_request(*handle.state, method, route_path, body_value, query);
    } catch (const std::exception&) {
      return fail(500, "Something went wrong. Try again.");
    }
  }();
  if (!routed) return reply_error(routed.error().status, routed.error().message);
  Json reply = Json::object();
  reply["status"] = 200;
  reply["data"] = std::move(routed).value();
  return reply;
}

Json run_join_request(const BackendHandle& handle, std::string_view method, std::string_view path,
                      const std::optional<std::string>& body, Json reply) {
  auto status = reply.find("status");
  bool success = status != reply.end() && status->is_number_integer() && status->get<std::int64_t>() == 200;
  if (!success || method != "POST" || (path != "/launch" && path != "/social/join") || !body) return reply;
  auto parsed = parse_json(*body);
  if (!parsed || !parsed->is_object()) return reply;
  auto id = json_text(*parsed, "instanceId");
  if (!id) return reply;
  bool launch = path == "/launch";
  Json info{{"host", launch ? optional_string_to_json(json_text(*parsed, "server")) : Json(nullptr)},
            {"friendUuid", launch ? Json(nullptr) : optional_string_to_json(json_text(*parsed, "uuid"))}};
  auto records = handle.join_records->lock();
  if (records.poisoned()) return reply;
  std::erase_if(*records, [&](const JoinRecord& r) { return r.profile_id == *id; });
  records->push_back(JoinRecord{*id, std::move(info)});
  while (records->size() > kMaxJoinRecords) records->erase(records->begin());
  return reply;
}

}  // namespace tarvik
