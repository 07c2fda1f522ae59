#include "tarvik/backend/game/verified_files.h"

#include <algorithm>
#include <optional>

#include "tarvik/text.h"

namespace tarvik {

namespace {

// A run of decimal digits, optionally after one "+", that fits `Max`.
template <class T>
std::optional<T> parse_decimal(std::string_view s, T max) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  T v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    T d = static_cast<T>(c - '0');
    if (v > (max - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

bool is_hex40(std::string_view s) {
  return s.size() == 40 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

}  // namespace

namespace {

// Whether a path text is already in the form lexically_normal gives (the common case: paths
// the launcher builds itself), so the cache need not split every path into components.
bool already_normal(std::string_view p) {
  if (p.empty() || p == "." || p == "..") return p.empty();
  if (starts_with(p, "./") || starts_with(p, "../") || ends_with(p, "/.") || ends_with(p, "/.."))
    return false;
  return p.find("//") == std::string_view::npos && p.find("/./") == std::string_view::npos &&
         p.find("/../") == std::string_view::npos;
}

}  // namespace

std::string verified_files_key(const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (already_normal(text)) return text;
  return path.lexically_normal().string();
}

std::string file_time_to_text(FileTimeNanos v) {
  if (v == 0) return "0";
  std::string s;
  while (v > 0) {
    s.push_back(static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  }
  std::reverse(s.begin(), s.end());
  return s;
}

VerifiedFilesCache parse_verified_files(std::string_view text) {
  VerifiedFilesCache cache;
  cache.entries.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view rest = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    std::string_view fields[3];
    bool ok = true;
    for (auto& f : fields) {
      auto sp = rest.find(' ');
      if (sp == std::string_view::npos) {
        ok = false;
        break;
      }
      f = rest.substr(0, sp);
      rest.remove_prefix(sp + 1);
    }
    if (!ok) continue;
    auto size = parse_decimal<std::uint64_t>(fields[0], ~std::uint64_t{0});
    auto modified = parse_decimal<FileTimeNanos>(fields[1], ~FileTimeNanos{0});
    if (!size || !modified || !is_hex40(fields[2])) continue;
    std::string key = already_normal(rest) ? std::string(rest) : verified_files_key(std::string(rest));
    cache.entries[std::move(key)] = VerifiedFile{*modified, *size, to_lower_ascii(fields[2])};
  }
  return cache;
}

std::string format_verified_files(const VerifiedFilesCache& cache) {
  std::string out;
  for (const auto& [path, f] : cache.entries) {
    if (path.find('\n') != std::string::npos || path.find('\r') != std::string::npos) continue;
    out += std::to_string(f.size) + " " + file_time_to_text(f.modified) + " " + f.sha1 + " " + path + "\n";
  }
  return out;
}

}  // namespace tarvik
