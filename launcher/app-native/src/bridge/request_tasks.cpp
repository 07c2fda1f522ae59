#include "bridge/request_tasks.h"

#include "i18n/translation.h"
#include "jobs/job_frame.h"
#include "tarvik/base64.h"
#include "tarvik/text.h"
#include "text/formatting.h"

namespace tarvik::app {

namespace {

std::optional<std::string> data_text(const Json& reply, const char* key) {
  if (!reply.is_object()) return std::nullopt;
  auto data = reply.find("data");
  if (data == reply.end() || !data->is_object()) return std::nullopt;
  return json_text(*data, key);
}

// The first `limit` characters (code points) of a text.
std::string first_characters(const std::string& text, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) {
      if (count == limit) return text.substr(0, i);
      ++count;
    }
  }
  return text;
}

// The few variables a scan reads, copied when its task is made.
class CopiedEnvironment final : public Environment {
 public:
  CopiedEnvironment(const Environment& from, std::initializer_list<const char*> names) {
    for (const char* name : names)
      if (auto value = from.get(name)) values_.emplace(name, std::move(*value));
  }
  std::optional<std::string> get(std::string_view name) const override {
    auto it = values_.find(name);
    return it == values_.end() ? std::nullopt : std::optional<std::string>(it->second);
  }

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace

Json scan_for_imports(const Environment& env, const ImportScan& scan) {
  if (env.get("TARVIK_DRIVE") == std::optional<std::string>("1")) return Json::array();
  const auto tour = env.get("TARVIK_NATIVE_TOUR");
  if (tour && !tour->empty()) return Json::array();
  const auto app_data = env.get("APPDATA");
  const auto user_profile = env.get("USERPROFILE");
  return run_job_body<Json>([&] { return scan(app_data, user_profile); }, Json::array());
}

ui::Task scan_for_imports_task(const Environment& env, ImportScan scan, AppMsg reply) {
  // The environment is read now; only the scan itself waits on the disk.
  CopiedEnvironment copied(env, {"TARVIK_DRIVE", "TARVIK_NATIVE_TOUR", "APPDATA", "USERPROFILE"});
  return ui::Task::perform([copied = std::move(copied), scan = std::move(scan), reply] {
    return Message(reply, scan_for_imports(copied, scan));
  });
}

ImportOutcome import_one_profile(Bridge& bridge, const QueuedImport& queued, bool include_worlds,
                                 const ImportCopy& copy) {
  ImportOutcome out{queued.position, std::uint64_t{0}};
  std::string name;
  if (queued.candidate.is_object()) name = json_text(queued.candidate, "name").value_or("");
  const Json made = bridge.request(
      "POST", "/instances", Json{{"name", first_characters(name, kImportNameLimit)}, {"version", queued.version}});
  const auto id = data_text(made, "created");
  if (!id) {
    out.result = data_text(made, "error").value_or(translate_to_string("The profile could not be made."));
    return out;
  }
  const Json where = bridge.request("GET", "/instances/" + percent_encode(*id) + "/path", std::nullopt);
  const auto folder = data_text(where, "path");
  if (!folder) {
    out.result = translate_to_string("The new profile's folder was not found.");
    return out;
  }
  const Json copied =
      run_job_body<Json>([&] { return copy(queued.candidate, std::filesystem::path(*folder), include_worlds); }, nullptr);
  if (copied.is_object() && copied.contains("ok") && copied["ok"] == true) {
    const auto left = copied.find("left");
    out.result = left != copied.end() && json_is_unsigned_integer(*left) ? left->get<std::uint64_t>() : 0;
    return out;
  }
  std::optional<std::string> error;
  if (copied.is_object()) error = json_text(copied, "error");
  out.result = error.value_or(translate_to_string("The files could not be copied."));
  return out;
}

ui::Task import_one_profile_task(Bridge& bridge, QueuedImport queued, bool include_worlds, ImportCopy copy) {
  return ui::Task::perform([&bridge, queued = std::move(queued), include_worlds, copy = std::move(copy)] {
    ImportOutcome outcome = run_job_body<ImportOutcome>(
        [&] { return import_one_profile(bridge, queued, include_worlds, copy); },
        ImportOutcome{queued.position, translate_to_string("The files could not be copied.")});
    return Message(AppMsg::ImportDone, std::move(outcome));
  });
}

ui::Task run_sign_in_window(std::string address, SignInHelper helper) {
  return start_background_job<SignInOutcome>([address = std::move(address), helper = std::move(helper)] { return helper(address); },
                                             SignInOutcome{kSignInWindowFailed},
                                             [](SignInOutcome o) { return Message(AppMsg::SignInCallback, std::move(o)); });
}

AvatarCache& avatar_cache() {
  static AvatarCache cache;
  return cache;
}

std::string avatar_key(std::string_view player_id) {
  std::string key;
  for (char c : player_id)
    if (c != '-') key.push_back(c);
  return to_lower_ascii(key);
}

Message store_avatar_reply(const Json& reply, const std::vector<std::string>& player_ids, AvatarCache& cache,
                           Message done) {
  const auto png = data_text(reply, "png");
  if (!png) return done;
  auto bytes = base64_decode(*png);
  if (!bytes) return done;
  auto map = cache.lock();
  if (map.poisoned()) return done;
  const ui::Image picture = ui::Image::from_bytes(std::move(*bytes));
  for (const std::string& id : player_ids) (*map)[avatar_key(id)] = picture;
  return done;
}

}  // namespace tarvik::app
