#include "shell/ffmpeg_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <string>

namespace tarvik::app {

namespace {

constexpr std::size_t kReadBuffer = 8192;

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(first, last - first + 1);
}

}  // namespace

std::optional<std::uint32_t> progress_of_line(std::string_view line, double start, double end) {
  if (line.size() <= 11 || !(line.starts_with("out_time_us=") || line.starts_with("out_time_ms="))) return std::nullopt;
  const std::string_view text = trimmed(line.substr(12));
  double micros = 0;
  const auto [rest, ec] = std::from_chars(text.data(), text.data() + text.size(), micros);
  if (text.empty() || ec != std::errc() || rest != text.data() + text.size() || !std::isfinite(micros))
    return std::nullopt;
  const double thousandths = micros / 1'000'000.0 / std::max(end - start, 0.001) * 1000.0;
  return static_cast<std::uint32_t>(std::clamp(thousandths, 0.0, 999.0));
}

void read_ffmpeg_progress(UniqueFd pipe, double start, double end, std::atomic<std::uint32_t>& progress) {
  char buffer[kReadBuffer];
  std::string pending;
  auto take_line = [&](std::string_view line) {
    if (auto value = progress_of_line(line, start, end)) progress.store(*value);
  };
  for (;;) {
    const ssize_t n = ::read(pipe.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t from = 0;
    for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n', from)) {
      take_line(std::string_view(pending).substr(from, nl - from));
      from = nl + 1;
    }
    pending.erase(0, from);
  }
  if (!pending.empty()) take_line(pending);
  pipe.reset();
}

}  // namespace tarvik::app
