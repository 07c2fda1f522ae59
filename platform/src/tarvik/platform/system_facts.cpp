#include "tarvik/platform/system_facts.h"

#include <sys/statvfs.h>

#include <fstream>
#include <sstream>

namespace tarvik {

namespace {

std::uint64_t kilobytes_after(std::string_view line, std::string_view key) {
  line.remove_prefix(key.size());
  std::uint64_t n = 0;
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    if (n > UINT64_MAX / 10) return 0;
    n = n * 10 + static_cast<std::uint64_t>(line[i] - '0');
  }
  return n > UINT64_MAX / 1024 ? 0 : n * 1024;
}

// Undoes the octal escapes ("\040" for a space) of mountinfo's path fields.
std::string unescape_mount_path(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' && s[i + 2] <= '7' && s[i + 3] >= '0' &&
        s[i + 3] <= '7') {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool is_below(std::string_view path, std::string_view mount) {
  if (mount == "/") return !path.empty() && path.front() == '/';
  if (path.substr(0, mount.size()) != mount) return false;
  return path.size() == mount.size() || path[mount.size()] == '/';
}

}  // namespace

MeminfoFigures parse_meminfo(std::string_view text) {
  MeminfoFigures f;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.rfind("MemAvailable:", 0) == 0) f.available = kilobytes_after(line, "MemAvailable:");
    else if (line.rfind("SwapTotal:", 0) == 0) f.swap_total = kilobytes_after(line, "SwapTotal:");
    else if (line.rfind("SwapFree:", 0) == 0) f.swap_free = kilobytes_after(line, "SwapFree:");
  }
  return f;
}

std::optional<std::string> read_small_text_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return s.str();
}

std::optional<std::uint64_t> volume_free_bytes(const std::filesystem::path& path) {
  struct statvfs v {};
  if (::statvfs(path.c_str(), &v) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(v.f_bavail) * static_cast<std::uint64_t>(v.f_frsize);
}

std::string mount_type_of(std::string_view mountinfo, const std::filesystem::path& path) {
  const std::string target = path.lexically_normal().string();
  std::size_t best = 0;
  std::string type;
  std::istringstream lines{std::string(mountinfo)};
  std::string line;
  while (std::getline(lines, line)) {
    // id parent major:minor root mount-point options [optional...] - type source super-options
    std::istringstream fields(line);
    std::string id, parent, dev, root, point;
    if (!(fields >> id >> parent >> dev >> root >> point)) continue;
    std::string field, fs_type;
    while (fields >> field)
      if (field == "-") {
        fields >> fs_type;
        break;
      }
    if (fs_type.empty()) continue;
    std::string mount = unescape_mount_path(point);
    if (!is_below(target, mount) || mount.size() < best) continue;
    best = mount.size();
    type = fs_type;
  }
  return type;
}

}  // namespace tarvik
