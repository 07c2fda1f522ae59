#pragma once
// A bridge for the window's tests: scripted replies per method and path, every request
// recorded. A script may be a fixed reply or a function (to hold a request until the test lets
// it go, or to fail). A request without a script answers 404 "Route not found". With
// `set_absent`, every request answers as the bridge does when the back end never started.
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/bridge.h"

namespace tarvik::app::test {

struct RecordedRequest {
  std::string method;
  std::string path;
  std::optional<Json> body;
};

class FakeBridge final : public Bridge {
 public:
  using Script = std::function<Json(const RecordedRequest&)>;

  // A fixed reply {"status": status, "data": data}, for every request with this method and path
  // (the path with its query).
  void reply(std::string method, std::string path, int status, Json data);
  void reply_with(std::string method, std::string path, Script script);
  void set_absent(bool absent = true);
  void set_home_folder(std::optional<std::filesystem::path> folder);

  std::vector<RecordedRequest> requests() const;
  std::size_t count(std::string_view method, std::string_view path) const;
  // Waits until `n` requests have been recorded (a request is recorded when it arrives, before
  // its script runs).
  void wait_for_requests(std::size_t n) const;
  std::vector<std::filesystem::path> released() const;

  std::optional<std::filesystem::path> home_folder() const override;
  void release_instance(const std::filesystem::path& profile_folder) override;

 protected:
  Json exchange(std::string_view method, std::string_view path, const std::optional<Json>& body,
                std::string_view absent) override;

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::map<std::pair<std::string, std::string>, Script> scripts_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::filesystem::path> released_;
  std::optional<std::filesystem::path> home_;
  bool absent_ = false;
};

// A gate a script can wait on until the test opens it.
class Gate {
 public:
  void open();
  void wait();

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool open_ = false;
};

}  // namespace tarvik::app::test
