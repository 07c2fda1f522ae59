#pragma once
// The channel between a running launcher and a later start of the same flavour by the same
// user: a Unix stream socket "tarvik-<flavour>-<uid>.sock" in the user's runtime folder.
// Both ends check the peer's credentials; a peer of another user is closed unread.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/platform/known_folders.h"
#include "tarvik/unique_fd.h"

namespace tarvik {

inline constexpr std::size_t kSingleInstanceReadLimit = 4096;

// "tarvik-<flavour>-<uid>.sock".
std::string single_instance_socket_name(std::string_view flavor_id, uid_t uid);

// The folder of the socket: $XDG_RUNTIME_DIR when set and absolute; else `<tmp>/tarvik-<uid>`,
// created with mode 0700. Nothing when that folder is a link, not a folder, or not owned by
// `uid` (the launcher then runs without a guard).
std::optional<std::filesystem::path> single_instance_folder(const Environment& env, uid_t uid,
                                                            const std::filesystem::path& tmp = "/tmp");

enum class ForwardResult {
  NoListener,    // nobody of this user listens: the start goes on by itself
  Delivered,     // written, and the listener closed the connection after reading it
  NotConfirmed,  // written, but the listener did not close within the wait (or a write failed)
};

// Connects without waiting, checks that the listener runs as this user, writes `message`,
// shuts the writing side and waits up to `wait_close` for the listener to close.
ForwardResult forward_to_listener(const std::filesystem::path& socket, std::string_view message,
                                  std::chrono::milliseconds wait_close = std::chrono::seconds(3));

// The listening end. Owns a lock file "<socket>.lock" for its whole life: a socket file left by
// a launcher that was killed is replaced only under that lock, so two first starts never remove
// each other's socket, and a second listener of a running launcher's name is refused.
class SingleInstanceListener {
 public:
  static std::optional<SingleInstanceListener> listen_at(const std::filesystem::path& socket);
  SingleInstanceListener(SingleInstanceListener&&) noexcept = default;
  SingleInstanceListener& operator=(SingleInstanceListener&&) noexcept = default;
  ~SingleInstanceListener();

  enum class Outcome { Client, Timeout, Failed };
  struct Accepted {
    Outcome outcome = Outcome::Timeout;
    std::string bytes;       // at most kSingleInstanceReadLimit
    UniqueFd connection;     // closed by the caller once the bytes are handed over
  };
  // Waits up to `timeout` for a connection. A client of another user is closed unread and a
  // client that stays silent for `idle` is dropped; both count as a timeout.
  Accepted accept_one(std::chrono::milliseconds timeout, std::chrono::milliseconds idle = std::chrono::seconds(1));

  const std::filesystem::path& path() const { return path_; }

 private:
  SingleInstanceListener(std::filesystem::path path, UniqueFd lock, UniqueFd socket)
      : path_(std::move(path)), lock_(std::move(lock)), socket_(std::move(socket)) {}
  std::filesystem::path path_;
  UniqueFd lock_;
  UniqueFd socket_;
};

}  // namespace tarvik
