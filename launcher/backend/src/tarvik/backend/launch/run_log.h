#pragma once
// The run log of one game: the start of the output goes to the file, and once 256 KiB have
// been written the rest is kept in memory, latest 512 KiB, for the end of the run. The head is
// kept in memory too, so that the run's output can be read back as text.
#include <memory>
#include <string>
#include <string_view>

#include "tarvik/io_error.h"
#include "tarvik/locked.h"
#include "tarvik/result.h"
#include "tarvik/unique_fd.h"

namespace tarvik {

inline constexpr std::string_view kRunLogMarker =
    "\n[Tarvik: middle of diagnostic output omitted; recent output follows.]\n";

class RunLogWriter {
 public:
  static constexpr std::size_t kHeadBytes = 262144;
  static constexpr std::size_t kTailBytes = 524288;

  RunLogWriter() = default;
  explicit RunLogWriter(UniqueFd file) : file_(std::move(file)) {}

  // `append_run_log_bytes`: writes to the file while the total stays within the head; the
  // first write that would pass it, and every later one, goes to the tail. A failed file
  // write is returned.
  Result<void, IoError> append(std::string_view bytes);

  // Once the game has ended: when output went to the tail, writes a marker line and the tail
  // from its first full line on. Later appends are ignored. May be called again.
  Result<void, IoError> finish();

  bool truncated() const { return truncated_; }

  // The run's output so far: the head, and when output went to the tail, the marker and the
  // tail from its first full line on. Invalid UTF-8 becomes U+FFFD.
  std::string text() const;

 private:
  Result<void, IoError> write_file(std::string_view bytes);
  std::string tail_view() const;

  UniqueFd file_;
  std::string head_;
  bool truncated_ = false;
  bool finished_ = false;
  std::string tail_;  // may hold up to twice the limit before it is trimmed
};

using SharedRunLog = std::shared_ptr<Locked<RunLogWriter>>;

}  // namespace tarvik
