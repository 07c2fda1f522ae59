#include "tarvik/backend/launch/run_log.h"

#include <unistd.h>

#include <cerrno>

#include "tarvik/text.h"

namespace tarvik {

Result<void, IoError> RunLogWriter::write_file(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(file_.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(IoError::from_errno(errno));
    }
    if (n == 0) return fail(IoError::from_errno(EIO));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Result<void, IoError> RunLogWriter::append(std::string_view bytes) {
  if (finished_) return {};
  if (!truncated_ && head_.size() + bytes.size() <= kHeadBytes) {
    TARVIK_TRY(write_file(bytes));
    head_.append(bytes);
    return {};
  }
  truncated_ = true;
  tail_.append(bytes);
  if (tail_.size() > 2 * kTailBytes) tail_.erase(0, tail_.size() - kTailBytes);
  return {};
}

std::string RunLogWriter::tail_view() const {
  std::string_view t(tail_);
  if (t.size() > kTailBytes) t.remove_prefix(t.size() - kTailBytes);
  std::size_t lf = t.find('\n');
  if (lf == std::string_view::npos) return {};
  return std::string(t.substr(lf + 1));
}

Result<void, IoError> RunLogWriter::finish() {
  if (finished_) return {};
  if (truncated_) {
    TARVIK_TRY(write_file(kRunLogMarker));
    TARVIK_TRY(write_file(tail_view()));
  }
  finished_ = true;
  return {};
}

std::string RunLogWriter::text() const {
  std::string out = head_;
  if (truncated_) {
    out.append(kRunLogMarker);
    out.append(tail_view());
  }
  return utf8_lossy(out);
}

}  // namespace tarvik
