#include "bridge/bridge.h"

#include <array>

#include "i18n/translation.h"
#include "tarvik/text.h"
#include "text/formatting.h"

namespace tarvik::app {

Json client_failure_reply(std::string_view sentence) {
  return Json{{"status", 0}, {"data", Json{{"error", std::string(translate(sentence))}}}};
}

Json translate_reply_texts(Json reply) {
  if (!reply.is_object()) return reply;
  auto data = reply.find("data");
  if (data == reply.end() || !data->is_object()) return reply;
  static constexpr std::array<std::string_view, 3> kKeys{"error", "message", "note"};
  for (std::string_view key : kKeys) {
    auto it = data->find(key);
    if (it == data->end() || !it->is_string()) continue;
    const std::string& text = it->get_ref<const std::string&>();
    std::string_view shown = translate(text);
    if (shown == text) continue;
    std::string english = text;
    *it = std::string(shown);
    (*data)[std::string(key) + "English"] = std::move(english);
  }
  return reply;
}

Json run_backend_request(const BackendHandle& handle, std::string_view method, std::string_view path,
                         const std::optional<Json>& body) {
  std::optional<std::string> text;
  if (body) text = to_compact(*body);
  Json reply = serve_local_request(handle, method, path, text);
  reply = run_join_request(handle, method, path, text, std::move(reply));
  return translate_reply_texts(std::move(reply));
}

Json Bridge::call(std::string_view method, std::string_view path, const std::optional<Json>& body) {
  return exchange(method, path, body, kServiceDidNotStart);
}

Json Bridge::request(std::string_view method, std::string_view path, const std::optional<Json>& body) noexcept {
  Json reply;
  try {
    reply = exchange(method, path, body, kServiceDidNotStartRestart);
  } catch (...) {
    reply = nullptr;
  }
  try {
    if (reply.is_null()) reply = client_failure_reply(kSomethingWentWrong);
    if (reply.is_object()) {
      auto data = reply.find("data");
      if (data != reply.end() && data->is_object()) {
        auto error = data->find("error");
        if (error != data->end() && error->is_string()) reply["error"] = *error;
      }
    }
  } catch (...) {
    // Only allocation can fail here; the reply stays as it was.
  }
  return reply;
}

Json BackendBridge::exchange(std::string_view method, std::string_view path, const std::optional<Json>& body,
                             std::string_view absent) {
  std::optional<BackendSlotValue> slot = cell_.peek();
  if (!slot) slot = cell_.wait();
  if (!slot->handle) return client_failure_reply(absent);
  // This request's own reference to the back end, held until it ends.
  const BackendHandle handle = *slot->handle;
  slot.reset();
  return run_backend_request(handle, method, path, body);
}

std::optional<std::filesystem::path> BackendBridge::home_folder() const {
  auto slot = cell_.peek();
  if (!slot || !slot->handle) return std::nullopt;
  return copy_backend_home(*slot->handle);
}

std::optional<std::string> release_request_path(const std::filesystem::path& profile_folder) {
  std::filesystem::path folder = profile_folder;
  if (!folder.has_filename() && folder.has_parent_path()) folder = folder.parent_path();
  const std::string id = folder.filename().string();
  if (id.empty() || id == "." || id == ".." || !is_valid_utf8(id)) return std::nullopt;
  return "/instances/" + percent_encode(id) + "/release";
}

void BackendBridge::release_instance(const std::filesystem::path& profile_folder) {
  const auto path = release_request_path(profile_folder);
  if (!path) return;
  auto slot = cell_.peek();
  if (!slot || !slot->handle) return;
  (void)serve_local_request(*slot->handle, "POST", *path, std::nullopt);
}

Bridge& process_bridge() {
  static BackendBridge bridge(process_backend_cell());
  return bridge;
}

Json bridge_call(std::string_view method, std::string_view path, const std::optional<Json>& body) {
  return process_bridge().call(method, path, body);
}

void release_instance(const std::filesystem::path& profile_folder) { process_bridge().release_instance(profile_folder); }

std::optional<std::filesystem::path> backend_home_folder() { return process_bridge().home_folder(); }

ui::Task bridge_request(Bridge& bridge, std::string method, std::string path, std::optional<Json> body,
                        std::function<ui::Message(Json)> into) {
  return ui::Task::perform([&bridge, method = std::move(method), path = std::move(path), body = std::move(body),
                            into = std::move(into)] { return into(bridge.request(method, path, body)); });
}

}  // namespace tarvik::app
