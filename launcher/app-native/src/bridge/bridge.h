#pragma once
// The window's only road to the in-process back end. One body runs every request: the back
// end's checked entry point, its join hook, then the translation of the reply's texts.
// `Bridge::call` runs it on the calling thread (background jobs); `bridge_request` makes a
// task that runs it on the blocking pool, so the window's thread never waits for the back end.
//
// Request bodies and replies may carry tokens: nothing here logs or traces them.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/backend_cell.h"
#include "tarvik/json_io.h"
#include "tarvik/ui/message.h"
#include "tarvik/ui/task.h"

namespace tarvik::app {

// The sentences of replies made by the bridge itself (status 0), in English; they are shown
// in the current language.
inline constexpr std::string_view kServiceDidNotStart = "The launcher's game service did not start.";
inline constexpr std::string_view kServiceDidNotStartRestart =
    "The launcher's game service did not start. Restart the launcher.";
inline constexpr std::string_view kSomethingWentWrong = "Something went wrong. Try again.";

// {"status": 0, "data": {"error": <sentence in the current language>}}.
Json client_failure_reply(std::string_view sentence);

// Puts "error", "message" and "note" of an object "data" into the current language; a text
// that changed keeps its English under "errorEnglish", "messageEnglish" or "noteEnglish".
// Anything else passes untouched.
Json translate_reply_texts(Json reply);

// The one body: the back end's answer to one request, translated. Runs on the calling thread.
Json run_backend_request(const BackendHandle& handle, std::string_view method, std::string_view path,
                         const std::optional<Json>& body);

class Bridge {
 public:
  virtual ~Bridge() = default;

  // Blocking: waits while the back end starts, then answers its reply. Without a back end:
  // status 0, "The launcher's game service did not start.". Never on the window's thread.
  Json call(std::string_view method, std::string_view path, const std::optional<Json>& body);

  // What a request task hands on: as `call`, but without a back end the sentence asks for a
  // restart, a failure of the request itself becomes status 0 "Something went wrong. Try
  // again.", and a failure's sentence also stands as the top-level "error". Never throws.
  Json request(std::string_view method, std::string_view path, const std::optional<Json>& body) noexcept;

  // Neither of these waits: before the back end has settled, or without one, they do nothing.
  // The back end's data folder.
  virtual std::optional<std::filesystem::path> home_folder() const = 0;
  // Tells the back end that a job is about to change files in this profile's folder.
  virtual void release_instance(const std::filesystem::path& profile_folder) = 0;

 protected:
  // One request to its end; `absent` is the sentence for a back end that never started.
  virtual Json exchange(std::string_view method, std::string_view path, const std::optional<Json>& body,
                        std::string_view absent) = 0;
};

// The release request's path for a profile folder: its last component is the profile id,
// percent-encoded so that no folder name can reach another route or add a query. Nothing when
// there is no last component or it is not UTF-8 text.
std::optional<std::string> release_request_path(const std::filesystem::path& profile_folder);

// The bridge over a back-end cell.
class BackendBridge final : public Bridge {
 public:
  explicit BackendBridge(const BackendCell& cell) : cell_(cell) {}
  std::optional<std::filesystem::path> home_folder() const override;
  void release_instance(const std::filesystem::path& profile_folder) override;

 protected:
  Json exchange(std::string_view method, std::string_view path, const std::optional<Json>& body,
                std::string_view absent) override;

 private:
  const BackendCell& cell_;
};

// The bridge over the process-wide back-end slot.
Bridge& process_bridge();
// `process_bridge().call(...)`, for code that already runs off the window's thread.
Json bridge_call(std::string_view method, std::string_view path, const std::optional<Json>& body = std::nullopt);
void release_instance(const std::filesystem::path& profile_folder);
std::optional<std::filesystem::path> backend_home_folder();

// A task that runs one request on the blocking pool and hands the reply (`Bridge::request`)
// to `into`. The bridge must outlive the task runner.
ui::Task bridge_request(Bridge& bridge, std::string method, std::string path, std::optional<Json> body,
                        std::function<ui::Message(Json)> into);

}  // namespace tarvik::app
