#include "fake_bridge.h"

namespace tarvik::app::test {

void FakeBridge::reply(std::string method, std::string path, int status, Json data) {
  Json fixed{{"status", status}, {"data", std::move(data)}};
  reply_with(std::move(method), std::move(path), [fixed](const RecordedRequest&) { return fixed; });
}

void FakeBridge::reply_with(std::string method, std::string path, Script script) {
  std::lock_guard lock(mu_);
  scripts_[{std::move(method), std::move(path)}] = std::move(script);
}

void FakeBridge::set_absent(bool absent) {
  std::lock_guard lock(mu_);
  absent_ = absent;
}

void FakeBridge::set_home_folder(std::optional<std::filesystem::path> folder) {
  std::lock_guard lock(mu_);
  home_ = std::move(folder);
}

std::vector<RecordedRequest> FakeBridge::requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

std::size_t FakeBridge::count(std::string_view method, std::string_view path) const {
  std::lock_guard lock(mu_);
  std::size_t n = 0;
  for (const auto& r : requests_) n += r.method == method && r.path == path ? 1 : 0;
  return n;
}

void FakeBridge::wait_for_requests(std::size_t n) const {
  std::unique_lock lock(mu_);
  cv_.wait(lock, [&] { return requests_.size() >= n; });
}

std::vector<std::filesystem::path> FakeBridge::released() const {
  std::lock_guard lock(mu_);
  return released_;
}

std::optional<std::filesystem::path> FakeBridge::home_folder() const {
  std::lock_guard lock(mu_);
  return home_;
}

void FakeBridge::release_instance(const std::filesystem::path& profile_folder) {
  std::lock_guard lock(mu_);
  released_.push_back(profile_folder);
}

Json FakeBridge::exchange(std::string_view method, std::string_view path, const std::optional<Json>& body,
                          std::string_view absent) {
  RecordedRequest request{std::string(method), std::string(path), body};
  Script script;
  {
    std::lock_guard lock(mu_);
    if (absent_) return client_failure_reply(absent);
    requests_.push_back(request);
    auto it = scripts_.find({request.method, request.path});
    if (it != scripts_.end()) script = it->second;
  }
  cv_.notify_all();
  if (!script) return Json{{"status", 404}, {"data", Json{{"error", "Route not found"}}}};
  return script(request);
}

void Gate::open() {
  {
    std::lock_guard lock(mu_);
    open_ = true;
  }
  cv_.notify_all();
}

void Gate::wait() {
  std::unique_lock lock(mu_);
  cv_.wait(lock, [&] { return open_; });
}

}  // namespace tarvik::app::test
