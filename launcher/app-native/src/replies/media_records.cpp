#include "replies/media_records.h"

#include <cstring>

#include "i18n/translation.h"
#include "replies/lenient.h"
#include "replies/pictures.h"
#include "tarvik/base64.h"

namespace tarvik::app {

std::string log_age_text(std::uint64_t seconds) {
  if (seconds < 90) return translated_default("just now");
  if (seconds < 3600) return format_placeholders(translated_default("{n} min ago"), {{"n", seconds / 60}});
  if (seconds < 86400) return format_placeholders(translated_default("{n} h ago"), {{"n", seconds / 3600}});
  const std::uint64_t days = seconds / 86400;
  return format_placeholders(
      translate_plural(current_language(), static_cast<std::int64_t>(days), "{n} day ago|{n} days ago"), {{"n", days}});
}

std::optional<LogFileEntry> read_log_file_entry(const Json& entry, Clock& clock) {
  auto kind = read_required_text(entry, "kind");
  auto name = read_required_text(entry, "name");
  if (!kind || !name) return std::nullopt;
  const std::uint64_t modified = read_whole_or(entry, "modified");
  const auto now = static_cast<std::uint64_t>(clock.unix_seconds());
  const std::string age = log_age_text(now > modified ? now - modified : 0);
  std::string label = *kind == "crash"
                          ? format_placeholders(translated_default("Crash report · {when}"), {{"when", age}})
                          : *name + " \u00B7 " + age;
  return LogFileEntry{std::move(*kind), std::move(*name), std::move(label)};
}

std::vector<LogFileEntry> read_log_files(const Json* list, Clock& clock) {
  return read_entries(list, [&](const Json& e) { return read_log_file_entry(e, clock); });
}

LogLine read_log_line_entry(const Json& entry) {
  const std::string level = read_text(entry, "level");
  LogLine line;
  line.level = level == "error"   ? LogLevel::Error
               : level == "warn"  ? LogLevel::Warn
               : level == "debug" ? LogLevel::Debug
                                  : LogLevel::Info;
  line.text = read_text(entry, "text");
  return line;
}

std::vector<LogLine> read_log_lines(const Json* list) {
  return read_entries(list, [](const Json& e) { return std::optional<LogLine>(read_log_line_entry(e)); });
}

std::optional<ScreenshotEntry> read_screenshot_entry(const Json& entry) {
  auto file = read_required_text(entry, "file");
  auto path = read_required_text(entry, "path");
  if (!file || !path) return std::nullopt;
  return ScreenshotEntry{std::move(*file), std::move(*path), read_whole_or(entry, "takenAt")};
}

std::vector<ScreenshotEntry> read_screenshot_entries(const Json* list) {
  return read_entries(list, read_screenshot_entry);
}

std::optional<MediaItem> read_media_entry(const Json& entry) {
  auto profile = read_required_text(entry, "profile");
  auto file = read_required_text(entry, "file");
  if (!profile || !file) return std::nullopt;
  const Json* name = json_member(entry, "profileName");
  return MediaItem{std::move(*profile),
                   name && name->is_string() ? name->get<std::string>() : translated_default("Profile"),
                   std::move(*file), read_signed(entry, "modified")};
}

std::vector<MediaItem> read_media_entries(const Json* list) { return read_entries(list, read_media_entry); }

std::optional<TexturePicture> read_picture_entry(const Json& entry) {
  auto cat = read_required_text(entry, "cat");
  auto id = read_required_text(entry, "id");
  auto png = read_required_text(entry, "png");
  if (!cat || !id || !png) return std::nullopt;
  auto bytes = base64_decode(*png);
  if (!bytes) return std::nullopt;
  auto decoded = decode_rgba(std::move(*bytes));
  if (!decoded) return std::nullopt;
  const int side = decoded->width;
  if (side < 1 || side > 64 || decoded->height < side) return std::nullopt;
  TexturePicture t;
  t.side = static_cast<std::uint32_t>(side);
  // Rows are whole widths, so the top square is the first side x side x 4 bytes.
  t.pixels.assign(decoded->rgba.begin(), decoded->rgba.begin() + static_cast<std::ptrdiff_t>(side) * side * 4);
  t.picture = ui::Image::from_rgba(side, side, t.pixels);
  t.key = *cat + "/" + *id;
  t.label = *id;
  for (char& c : t.label)
    if (c == '_') c = ' ';
  return t;
}

std::vector<TexturePicture> read_picture_entries(const Json* list) { return read_entries(list, read_picture_entry); }

}  // namespace tarvik::app
