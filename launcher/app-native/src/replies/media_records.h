#pragma once
// Records of a profile's log files and log lines, its screenshots, the Clips page's media
// and the texture editor's textures, and the gathering of picture threads.
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "tarvik/clock.h"
#include "tarvik/json_io.h"
#include "tarvik/ui/renderer.h"

namespace tarvik::app {

struct LogFileEntry {
  std::string kind;  // "crash" marks a crash report
  std::string name;
  std::string label;  // name (or "Crash report") and age, made when read
};
// The age of a change `seconds` ago: "just now", "{n} min ago", "{n} h ago", days.
std::string log_age_text(std::uint64_t seconds);
std::optional<LogFileEntry> read_log_file_entry(const Json& entry, Clock& clock);
std::vector<LogFileEntry> read_log_files(const Json* list, Clock& clock);

enum class LogLevel : std::uint8_t { Info, Error, Warn, Debug };
struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;
};
LogLine read_log_line_entry(const Json& entry);
std::vector<LogLine> read_log_lines(const Json* list);

struct ScreenshotEntry {
  std::string file;
  std::string path;
  std::uint64_t taken_at = 0;
};
std::optional<ScreenshotEntry> read_screenshot_entry(const Json& entry);
std::vector<ScreenshotEntry> read_screenshot_entries(const Json* list);

struct MediaItem {
  std::string profile;
  std::string profile_name;
  std::string file;
  std::int64_t modified = 0;
};
std::optional<MediaItem> read_media_entry(const Json& entry);
std::vector<MediaItem> read_media_entries(const Json* list);

// One texture: its top square of at most 64 x 64 pixels.
struct TexturePicture {
  std::string key;    // cat/id
  std::string label;  // id with spaces for underscores
  std::uint32_t side = 0;
  std::vector<std::uint8_t> pixels;  // side x side straight RGBA
  ui::Image picture;
};
std::optional<TexturePicture> read_picture_entry(const Json& entry);
std::vector<TexturePicture> read_picture_entries(const Json* list);

// The results of a batch of picture threads in start order; a thread that failed or
// produced nothing adds nothing, and the others are still collected.
template <class T>
std::vector<T> join_picture_threads(std::vector<std::future<std::optional<T>>> threads) {
  std::vector<T> out;
  for (auto& thread : threads) {
    try {
      if (auto result = thread.get()) out.push_back(std::move(*result));
    } catch (...) {
    }
  }
  return out;
}

}  // namespace tarvik::app
