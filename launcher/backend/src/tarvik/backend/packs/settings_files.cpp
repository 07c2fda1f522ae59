#include "tarvik/backend/packs/settings_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "tarvik/atomic_file.h"
#include "tarvik/backend/documents.h"
#include "tarvik/backend/game/options/option_lines.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik::packs {

namespace fs = std::filesystem;

namespace {

bool is_property_space(char c) { return c == ' ' || c == '\t' || c == '\f'; }

int hex_value(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// The value's escapes resolved into UTF-16 code units.
std::u16string unescape_property(std::string_view raw) {
  const std::u32string chars = utf8_decode_lossy(raw);
  std::u16string out;
  auto put = [&](char32_t c) {
    if (c > 0xFFFF) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  };
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] != U'\\') {
      put(chars[i]);
      continue;
    }
    if (++i >= chars.size()) break;  // a final backslash adds nothing
    switch (chars[i]) {
      case U't': out.push_back(u'\t'); break;
      case U'n': out.push_back(u'\n'); break;
      case U'r': out.push_back(u'\r'); break;
      case U'f': out.push_back(u'\f'); break;
      case U'u': {
        const std::size_t take = std::min<std::size_t>(4, chars.size() - i - 1);
        std::u32string_view digits(chars.data() + i + 1, take);
        i += take;
        if (!digits.empty() && digits.front() == U'+') digits.remove_prefix(1);
        bool ok = !digits.empty();
        unsigned unit = 0;
        for (char32_t d : digits) {
          int v = hex_value(d);
          if (v < 0) ok = false;
          unit = unit * 16 + static_cast<unsigned>(v < 0 ? 0 : v);
        }
        if (ok) out.push_back(static_cast<char16_t>(unit));
        break;
      }
      default: put(chars[i]);
    }
  }
  return out;
}

// UTF-8 of UTF-16 code units; nothing when a surrogate is unpaired.
std::optional<std::string> utf16_to_utf8(std::u16string_view units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return std::nullopt;
    }
    utf8_append(out, c);
  }
  return out;
}

void append_unit_escape(std::string& out, unsigned unit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(unit >> shift) & 0xF]);
}

}  // namespace

Result<std::optional<std::string>> read_optional_text_file(const fs::path& path, std::size_t limit) {
  if (!check_storage_target(path, TargetKind::File)) return fail(document_unreadable());
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::optional<std::string>();
  // O_NONBLOCK: a named pipe swapped in after the look above must not stall the read.
  int raw = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (raw < 0) return fail(document_unreadable());
  UniqueFd fd(raw);
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(document_unreadable());
  auto bytes = read_up_to(fd.get(), limit + 1);
  if (!bytes || bytes->size() > limit || !is_valid_utf8(*bytes)) return fail(400, kInvalidPackSelection);
  return std::optional<std::string>(std::move(bytes).value());
}

std::vector<std::string> split_file_lines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::string_view line : split_option_lines(text)) lines.emplace_back(line);
  return lines;
}

SettingsLines settings_lines_of(std::string_view text) {
  return SettingsLines{split_file_lines(text), text.find("\r\n") != std::string_view::npos};
}

Status write_text_lines(const fs::path& path, const std::vector<std::string>& lines, bool crlf) {
  if (!path.has_parent_path() || !path.has_filename()) return fail(400, kInvalidPackSelection);
  const std::string_view separator = crlf ? "\r\n" : "\n";
  std::string content;
  for (const auto& line : lines) {
    content += line;
    content += separator;
  }
  if (lines.empty()) content = separator;
  if (!write_file_atomically(path, content)) return fail(document_unreadable());
  return {};
}

std::optional<std::pair<std::string_view, std::string_view>> parse_property_line(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && is_property_space(line[i])) ++i;
  if (i == line.size() || line[i] == '#' || line[i] == '!') return std::nullopt;
  const std::size_t key_start = i;
  while (i < line.size() && !is_property_space(line[i]) && line[i] != ':' && line[i] != '=') ++i;
  std::string_view key = line.substr(key_start, i - key_start);
  while (i < line.size() && is_property_space(line[i])) ++i;
  if (i < line.size() && (line[i] == ':' || line[i] == '=')) {
    ++i;
    while (i < line.size() && is_property_space(line[i])) ++i;
  }
  return std::make_pair(key, line.substr(i));
}

std::optional<std::string> read_property(const std::vector<std::string>& lines, std::string_view key) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    auto parsed = parse_property_line(*it);
    if (!parsed || parsed->first != key) continue;
    if (auto value = utf16_to_utf8(unescape_property(parsed->second))) return value;
  }
  return std::nullopt;
}

std::string escape_property_value(std::string_view value) {
  std::string out;
  bool first = true;
  for (char32_t c : utf8_decode_lossy(value)) {
    switch (c) {
      case U'\t': out += "\\t"; break;
      case U'\n': out += "\\n"; break;
      case U'\f': out += "\\f"; break;
      case U'\r': out += "\\r"; break;
      case U'\\': out += "\\\\"; break;
      case U'!': case U'#': case U':': case U'=':
        out.push_back('\\');
        out.push_back(static_cast<char>(c));
        break;
      case U' ': out += first ? "\\ " : " "; break;
      default:
        if (c < 32 || c > 126) {
          if (c > 0xFFFF) {
            append_unit_escape(out, 0xD800 + ((c - 0x10000) >> 10));
            append_unit_escape(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
          } else {
            append_unit_escape(out, c);
          }
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
    first = false;
  }
  return out;
}

void set_property(std::vector<std::string>& lines, std::string_view key, std::string_view value) {
  std::string line = std::string(key) + "=" + escape_property_value(value);
  bool placed = false;
  std::vector<std::string> kept;
  kept.reserve(lines.size() + 1);
  for (auto& existing : lines) {
    auto parsed = parse_property_line(existing);
    if (parsed && parsed->first == key) {
      if (!placed) kept.push_back(line);
      placed = true;
      continue;
    }
    kept.push_back(std::move(existing));
  }
  if (!placed) kept.push_back(std::move(line));
  lines = std::move(kept);
}

}  // namespace tarvik::packs
