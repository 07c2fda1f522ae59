#include "tarvik/platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tarvik/fd_io.h"

namespace tarvik {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using Steady = std::chrono::steady_clock;

namespace {

std::optional<sockaddr_un> socket_address(const fs::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string& s = path.native();
  if (s.empty() || s.size() >= sizeof addr.sun_path) return std::nullopt;
  std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return addr;
}

bool peer_is_user(int fd, uid_t uid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == uid;
}

int remaining_ms(Steady::time_point deadline) {
  auto left = std::chrono::duration_cast<milliseconds>(deadline - Steady::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on `fd` until `deadline`; false on time-out or error.
bool wait_for(int fd, short events, Steady::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    int rc = ::poll(&p, 1, remaining_ms(deadline));
    if (rc > 0) return true;
    if (rc == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

std::string single_instance_socket_name(std::string_view flavor_id, uid_t uid) {
  return "tarvik-" + std::string(flavor_id) + "-" + std::to_string(uid) + ".sock";
}

std::optional<fs::path> single_instance_folder(const Environment& env, uid_t uid, const fs::path& tmp) {
  if (auto runtime = env.get("XDG_RUNTIME_DIR"); runtime && !runtime->empty() && fs::path(*runtime).is_absolute())
    return fs::path(*runtime);
  fs::path folder = tmp / ("tarvik-" + std::to_string(uid));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat st{};
  if (::lstat(folder.c_str(), &st) != 0) return std::nullopt;
  if (!S_ISDIR(st.st_mode) || st.st_uid != uid) return std::nullopt;
  return folder;
}

ForwardResult forward_to_listener(const fs::path& socket, std::string_view message, milliseconds wait_close) {
  auto addr = socket_address(socket);
  if (!addr) return ForwardResult::NoListener;
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return ForwardResult::NoListener;
  // A listener that is busy with another client, gone or refusing means no launcher to hand
  // over to; the client never waits for a free place.
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0)
    return ForwardResult::NoListener;
  if (!peer_is_user(fd.get(), ::geteuid())) return ForwardResult::NoListener;

  const auto deadline = Steady::now() + wait_close;
  std::size_t sent = 0;
  while (sent < message.size()) {
    ssize_t n = ::send(fd.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!wait_for(fd.get(), POLLOUT, deadline)) return ForwardResult::NotConfirmed;
    } else {
      return ForwardResult::NotConfirmed;
    }
  }
  if (::shutdown(fd.get(), SHUT_WR) != 0) return ForwardResult::NotConfirmed;
  // The listener closes once it has taken the message; anything it writes is ignored.
  char buf[256];
  for (;;) {
    if (!wait_for(fd.get(), POLLIN, deadline)) return ForwardResult::NotConfirmed;
    ssize_t n = ::recv(fd.get(), buf, sizeof buf, 0);
    if (n == 0) return ForwardResult::Delivered;
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return errno == ECONNRESET ? ForwardResult::Delivered : ForwardResult::NotConfirmed;
    }
  }
}

std::optional<SingleInstanceListener> SingleInstanceListener::listen_at(const fs::path& socket) {
  auto addr = socket_address(socket);
  if (!addr) return std::nullopt;
  fs::path lock_path = socket;
  lock_path += ".lock";
  UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) return std::nullopt;
  // A held lock means a running launcher listens here.
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;

  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return std::nullopt;
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
    if (errno != EADDRINUSE) return std::nullopt;
    // Left by a launcher that ended without removing it: only a socket is replaced.
    struct stat st{};
    if (::lstat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return std::nullopt;
    if (::unlink(socket.c_str()) != 0) return std::nullopt;
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) return std::nullopt;
  }
  ::chmod(socket.c_str(), 0600);
  // One waiting connection: a start that comes while a client is served finds no room.
  if (::listen(fd.get(), 1) != 0) {
    ::unlink(socket.c_str());
    return std::nullopt;
  }
  return SingleInstanceListener(socket, std::move(lock), std::move(fd));
}

SingleInstanceListener::~SingleInstanceListener() {
  if (socket_ && lock_) ::unlink(path_.c_str());
}

SingleInstanceListener::Accepted SingleInstanceListener::accept_one(milliseconds timeout, milliseconds idle) {
  Accepted out;
  if (!socket_) {
    out.outcome = Outcome::Failed;
    return out;
  }
  if (!wait_for(socket_.get(), POLLIN, Steady::now() + timeout)) return out;
  UniqueFd client(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
  if (!client) {
    if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED) return out;
    out.outcome = Outcome::Failed;
    return out;
  }
  if (!peer_is_user(client.get(), ::geteuid())) return out;

  char buf[kSingleInstanceReadLimit];
  for (;;) {
    if (!wait_for(client.get(), POLLIN, Steady::now() + idle)) return out;  // silent: dropped
    const std::size_t room = kSingleInstanceReadLimit - out.bytes.size();
    ssize_t n = ::recv(client.get(), buf, room, 0);
    if (n > 0) {
      out.bytes.append(buf, static_cast<std::size_t>(n));
      if (out.bytes.size() >= kSingleInstanceReadLimit) break;
    } else if (n == 0) {
      break;
    } else if (errno != EAGAIN && errno != EINTR) {
      break;  // what was read is handed over
    }
  }
  out.outcome = Outcome::Client;
  out.connection = std::move(client);
  return out;
}

}  // namespace tarvik
