#include "tarvik/backend/game/java_discovery.h"

#include <fcntl.h>
#include <linux/limits.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxReleaseFileBytes = 32768;
constexpr std::uint16_t kElfX86_64 = 62;
constexpr std::uint16_t kElfAarch64 = 183;

std::string machine_name() {
  struct utsname u {};
  return ::uname(&u) == 0 ? std::string(u.machine) : std::string();
}

bool arch_matches_machine(std::string_view arch) {
  std::string m = machine_name();
  if (m == "x86_64") return arch == "x64" || arch == "amd64" || arch == "x86_64";
  if (m == "aarch64") return arch == "aarch64" || arch == "arm64";
  return !m.empty() && arch == m;
}

std::string_view strip_quotes(std::string_view s) {
  while (!s.empty() && s.front() == '"') s.remove_prefix(1);
  while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  return s;
}

bool is_regular_file_entry(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The executable's own header: a 64-bit ELF file for this machine.
bool executable_matches_machine(const fs::path& java) {
  auto fd = open_no_follow(java, O_RDONLY);
  if (!fd) return false;
  auto head = read_up_to(fd->get(), 64);
  if (!head || head->size() < 20) return false;
  const std::string& h = *head;
  if (h.compare(0, 4, "\x7f" "ELF") != 0 || h[4] != 2 || h[5] != 1) return false;  // 64-bit, little-endian
  auto machine = static_cast<std::uint16_t>(static_cast<unsigned char>(h[18]) |
                                            (static_cast<unsigned char>(h[19]) << 8));
  std::string m = machine_name();
  return (m == "x86_64" && machine == kElfX86_64) || (m == "aarch64" && machine == kElfAarch64);
}

bool parse_major(std::string_view value, std::uint64_t& out) {
  if (value.size() >= 2 && value.starts_with("1.")) value.remove_prefix(2);
  value = value.substr(0, value.find_first_of(".-+"));
  if (value.empty()) return false;
  std::uint64_t v = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    auto d = static_cast<std::uint64_t>(c - '0');
    if (v > (UINT64_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  out = v;
  return true;
}

}  // namespace

bool read_java_release_file(const fs::path& java_executable, std::uint64_t release) {
  fs::path bin = java_executable.parent_path();
  if (bin.empty() || bin == java_executable) return false;
  fs::path home = bin.parent_path();
  if (home.empty() || home == bin) return false;
  auto fd = open_no_follow(home / "release", O_RDONLY);
  if (!fd) return false;
  auto bytes = read_up_to(fd->get(), kMaxReleaseFileBytes + 1);
  if (!bytes || bytes->size() > kMaxReleaseFileBytes || !is_valid_utf8(*bytes)) return false;

  std::optional<std::string_view> version;
  std::optional<std::string_view> arch;
  std::vector<std::string> lines = split(*bytes, '\n');
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string_view l = line;
    if (!version && l.size() >= 13 && l.starts_with("JAVA_VERSION=")) version = strip_quotes(l.substr(13));
    if (!arch && l.size() > 7 && l.starts_with("OS_ARCH=")) arch = strip_quotes(l.substr(8));
  }
  std::uint64_t major = 0;
  if (!version || !parse_major(*version, major) || major != release) return false;
  if (arch && !arch->empty()) return arch_matches_machine(*arch);
  return executable_matches_machine(java_executable);
}

std::optional<fs::path> find_java_home_in(std::uint64_t release, const char* java_home, const char* path_variable) {
  std::vector<fs::path> candidates;
  if (java_home && fs::path(java_home).is_absolute()) candidates.push_back(fs::path(java_home) / "bin" / "java");
  if (path_variable)
    for (const std::string& entry : split(path_variable, ':'))
      if (!entry.empty() && fs::path(entry).is_absolute()) candidates.push_back(fs::path(entry) / "java");
  for (const auto& c : candidates) {
    std::error_code ec;
    fs::path resolved = fs::canonical(c, ec);
    if (ec || !is_regular_file_entry(resolved)) continue;
    if (read_java_release_file(resolved, release)) return resolved;
  }
  return std::nullopt;
}

std::optional<fs::path> find_java_home(std::uint64_t release) {
  return find_java_home_in(release, std::getenv("JAVA_HOME"), std::getenv("PATH"));
}

std::optional<fs::path> check_java_folder(const fs::path& chosen, std::uint64_t release) {
  fs::path p = chosen;
  while (p.has_relative_path() && !p.has_filename()) p = p.parent_path();  // "…/bin/" counts as "…/bin"
  std::string last = p.filename().string();
  if (last.empty() || !is_valid_utf8(last)) return std::nullopt;
  std::string lower = to_lower_ascii(last);
  fs::path home;
  if (lower == "bin") home = p.parent_path();
  else if (lower == "java") home = p.parent_path().parent_path();
  else home = p;
  if (home.empty()) return std::nullopt;
  fs::path candidate = home / "bin" / "java";
  if (!is_regular_file_entry(candidate)) return std::nullopt;
  if (!read_java_release_file(candidate, release)) return std::nullopt;
  return candidate;
}

fs::path jvm_library_path(const fs::path& java_home) { return java_home / "lib" / "server" / "libjvm.so"; }

bool jvm_dll_path_fits(const fs::path& java_home) { return jvm_library_path(java_home).native().size() < PATH_MAX; }

}  // namespace tarvik
