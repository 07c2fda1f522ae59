#pragma once
// The back end inside the launcher process: its start, the process-wide slot that holds it,
// and the checked entry point for every request of the user interface.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/backend/backend_state.h"
#include "tarvik/io_error.h"
#include "tarvik/json_io.h"
#include "tarvik/locked.h"
#include "tarvik/result.h"

namespace tarvik {

struct JoinRecord {
  std::string profile_id;
  Json info;  // {"host": text or null, "friendUuid": text or null}
};

struct BackendHandle {
  std::shared_ptr<BackendState> state;
  std::shared_ptr<Locked<std::vector<JoinRecord>>> join_records = std::make_shared<Locked<std::vector<JoinRecord>>>();
};

inline constexpr std::size_t kMaxJoinRecords = 32;
inline constexpr std::size_t kMaxQueryBytes = 8192;
inline constexpr std::size_t kMaxQueryFields = 16;
inline constexpr std::size_t kMaxQueryValueBytes = 1024;
inline constexpr std::size_t kMaxBodyBytes = 1024 * 1024;

// Where the back end's data folder is: TARVIK_BACKEND_HOME, else the home folder joined with
// ".tarvik" (".tarvik-canary" when TARVIK_FLAVOR is exactly "canary").
Result<std::filesystem::path, IoError> backend_home_from_environment();

// Builds the back end: folders, log line, token, shared tables. Reads the environment.
Result<BackendHandle, IoError> start_backend_in_process();
// The same with an explicit data folder (tests and tools).
Result<BackendHandle, IoError> start_backend_at(const std::filesystem::path& home);
// The body of the "tarvik-backend-start" thread: starts the back end and fills the slot.
void run_backend_start();

// The process-wide slot: unset while starting, then the handle or the mark that the start failed.
struct BackendSlotValue {
  std::optional<BackendHandle> handle;  // empty: the back end is absent
};
// First store wins; later stores are dropped. Returns whether this call stored.
bool store_backend_slot(BackendSlotValue value);
// The slot's value, or nothing while the back end is still starting.
std::optional<BackendSlotValue> read_backend_slot();
// The slot's value, waiting (blocking the calling thread) while the back end is still starting.
BackendSlotValue wait_backend_slot();

// Checks a request and routes it; the reply is {"status": n, "data": ...}; a failure's data is
// {"error": sentence}.
Json serve_local_request(const BackendHandle& handle, std::string_view method, std::string_view path,
                         const std::optional<std::string>& body);
// Remembers the server or friend a successful launch or join went to; returns the reply.
Json run_join_request(const BackendHandle& handle, std::string_view method, std::string_view path,
                      const std::optional<std::string>& body, Json reply);
std::filesystem::path copy_backend_home(const BackendHandle& handle);

}  // namespace tarvik
