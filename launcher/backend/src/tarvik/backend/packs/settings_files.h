#pragma once
// The game's small line-based settings files inside a profile (options.txt, key:value lines;
// properties files such as config/iris.properties, key=escaped value lines): a capped read, the
// lines, single keys read and set, and a whole-file write that keeps the line-ending style.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tarvik/result.h"

namespace tarvik::packs {

inline constexpr const char* kInvalidPackSelection = "Invalid resource pack or shader selection.";
inline constexpr std::size_t kOptionsFileLimit = 4 * 1024 * 1024;
inline constexpr std::size_t kIrisPropertiesLimit = 1024 * 1024;
inline constexpr std::size_t kPendingGraphicsApiLimit = 64;

// The lines of a settings file and whether it was read with "\r\n" endings.
struct SettingsLines {
  std::vector<std::string> lines;
  bool crlf = false;
};

// Absent when no plain file is there. A link or a folder at the path: 500; more than `limit`
// bytes, a read error or text that is not UTF-8: 400. Reads at most limit + 1 bytes.
Result<std::optional<std::string>> read_optional_text_file(const std::filesystem::path& path, std::size_t limit);

// Lines end at "\n", one "\r" before it is dropped; a last line without "\n" is kept; no empty
// last line after a final "\n"; any other "\r" stays in its line.
std::vector<std::string> split_file_lines(std::string_view text);
// The lines and the ending style of a file's text ("\r\n" anywhere means crlf).
SettingsLines settings_lines_of(std::string_view text);

// Every line followed by the separator ("\r\n" or "\n"); no lines give one separator. Written
// through a temporary file in the same folder and a rename over the target.
Status write_text_lines(const std::filesystem::path& path, const std::vector<std::string>& lines, bool crlf);

// Key and raw value of a properties line, as views into `line`; absent for blank and comment
// lines. No escapes in keys and no continuation lines.
std::optional<std::pair<std::string_view, std::string_view>> parse_property_line(std::string_view line);
// The unescaped value of the last line with this key; a line whose value unescapes to an
// unpaired surrogate is passed over.
std::optional<std::string> read_property(const std::vector<std::string>& lines, std::string_view key);
// Replaces the first line of the key (later ones are removed) or appends "key=escaped value".
void set_property(std::vector<std::string>& lines, std::string_view key, std::string_view value);
// The value as a properties file writes it.
std::string escape_property_value(std::string_view value);

}  // namespace tarvik::packs
