#include "tarvik/backend/game/verified_files.h"

#include <algorithm>
#include <cstring>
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

namespace {

// Calls `f(path, entry)` for each line that parses; `path` is the text as written.
template <class F>
void for_each_verified_line(std::string_view text, F&& f) {
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view rest = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    std::string_view fields[3];
    bool ok = true;
    for (auto& field : fields) {
      auto sp = rest.find(' ');
      if (sp == std::string_view::npos) {
        ok = false;
        break;
      }
      field = rest.substr(0, sp);
      rest.remove_prefix(sp + 1);
    }
    if (!ok) continue;
    auto size = parse_decimal<std::uint64_t>(fields[0], ~std::uint64_t{0});
    auto modified = parse_decimal<FileTimeNanos>(fields[1], ~FileTimeNanos{0});
    if (!size || !modified || !is_hex40(fields[2])) continue;
    f(rest, VerifiedFilesSnapshot::Entry{*modified, *size, fields[2]});
  }
}

std::size_t line_count(std::string_view text) {
  std::size_t lines = 1;
  for (const char* at = text.data(); const void* nl = std::memchr(at, '\n', text.size() - (at - text.data()));) {
    ++lines;
    at = static_cast<const char*>(nl) + 1;
  }
  return lines;
}

void append_line(std::string& out, std::string_view path, std::uint64_t size, FileTimeNanos modified,
                 std::string_view sha1) {
  if (path.find('\n') != std::string_view::npos || path.find('\r') != std::string_view::npos) return;
  out += std::to_string(size);
  out += ' ';
  out += file_time_to_text(modified);
  out += ' ';
  for (char c : sha1) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  out += ' ';
  out += path;
  out += '\n';
}

}  // namespace

std::string_view verified_files_key(const std::filesystem::path& path, std::string& storage) {
  const std::string& text = path.native();
  if (already_normal(text)) return text;
  storage = path.lexically_normal().string();
  return storage;
}

VerifiedFilesCache parse_verified_files(std::string_view text) {
  VerifiedFilesCache cache;
  cache.entries.reserve(line_count(text));
  for_each_verified_line(text, [&](std::string_view path, const VerifiedFilesSnapshot::Entry& e) {
    std::string key = already_normal(path) ? std::string(path) : verified_files_key(std::string(path));
    cache.entries[std::move(key)] = VerifiedFile{e.modified, e.size, to_lower_ascii(e.sha1)};
  });
  return cache;
}

std::shared_ptr<const VerifiedFilesSnapshot> VerifiedFilesSnapshot::parse(std::string text) {
  auto snapshot = std::make_shared<VerifiedFilesSnapshot>();
  snapshot->text_ = std::move(text);
  const std::size_t lines = line_count(snapshot->text_);
  std::size_t capacity = 16;
  while (capacity < 2 * lines) capacity *= 2;
  snapshot->slots_.resize(capacity);
  for_each_verified_line(snapshot->text_, [&](std::string_view path, const Entry& e) {
    std::string_view key = path;
    if (!already_normal(path)) key = snapshot->owned_keys_.emplace_back(verified_files_key(std::string(path)));
    snapshot->insert_or_assign(key, e);
  });
  return snapshot;
}

void VerifiedFilesSnapshot::insert_or_assign(std::string_view key, const Entry& entry) {
  const std::size_t hash = std::hash<std::string_view>{}(key);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (!slot.used) {
      slot = Slot{key, hash, true, entry};
      ++count_;
      return;
    }
    if (slot.hash == hash && slot.key == key) {
      slot.entry = entry;
      return;
    }
  }
}

const VerifiedFilesSnapshot::Entry* VerifiedFilesSnapshot::find(std::string_view key) const {
  if (count_ == 0) return nullptr;
  const std::size_t hash = std::hash<std::string_view>{}(key);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (!slot.used) return nullptr;
    if (slot.hash == hash && slot.key == key) return &slot.entry;
  }
}

std::string format_verified_files(const VerifiedFilesSnapshot* loaded, const VerifiedFilesCache& newer) {
  std::string out;
  if (loaded)
    loaded->for_each([&](std::string_view path, const VerifiedFilesSnapshot::Entry& e) {
      if (!newer.entries.contains(std::string(path))) append_line(out, path, e.size, e.modified, e.sha1);
    });
  for (const auto& [path, f] : newer.entries) append_line(out, path, f.size, f.modified, f.sha1);
  return out;
}

std::string format_verified_files(const VerifiedFilesCache& cache) { return format_verified_files(nullptr, cache); }

}  // namespace tarvik
