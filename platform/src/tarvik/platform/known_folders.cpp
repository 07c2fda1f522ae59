#include "tarvik/platform/known_folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

std::optional<std::string> SystemEnvironment::get(std::string_view name) const {
  const char* v = ::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

std::optional<std::string> FakeEnvironment::get(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

UserAccount current_user_account() {
  UserAccount out;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct passwd pw {};
  struct passwd* found = nullptr;
  while (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == ERANGE && buf.size() < (1u << 20))
    buf.resize(buf.size() * 2);
  if (found) {
    if (found->pw_name) out.name = found->pw_name;
    if (found->pw_dir) out.home = found->pw_dir;
  }
  return out;
}

namespace {

const SystemEnvironment& process_environment() {
  static const SystemEnvironment env;
  return env;
}

}  // namespace

KnownFolders::KnownFolders() : KnownFolders(process_environment(), current_user_account()) {}

KnownFolders::KnownFolders(const Environment& env, UserAccount account) : env_(&env), account_(std::move(account)) {}

std::optional<fs::path> KnownFolders::absolute_variable(std::string_view name) const {
  auto v = env_->get(name);
  if (!v || v->empty()) return std::nullopt;
  fs::path p(*v);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

std::optional<fs::path> KnownFolders::home() const {
  if (auto h = absolute_variable("HOME")) return h;
  if (!account_.home.empty() && account_.home.is_absolute()) return account_.home;
  return std::nullopt;
}

std::optional<fs::path> KnownFolders::xdg_config_home() const {
  if (auto p = absolute_variable("XDG_CONFIG_HOME")) return p;
  if (auto h = home()) return *h / ".config";
  return std::nullopt;
}

std::optional<fs::path> KnownFolders::xdg_data_home() const {
  if (auto p = absolute_variable("XDG_DATA_HOME")) return p;
  if (auto h = home()) return *h / ".local" / "share";
  return std::nullopt;
}

std::optional<fs::path> KnownFolders::overridden(std::string_view name, std::optional<fs::path> fallback) const {
  if (auto v = env_->get(name)) return fs::path(*v);
  return fallback;
}

std::optional<fs::path> KnownFolders::user_profile() const { return overridden("USERPROFILE", home()); }
std::optional<fs::path> KnownFolders::roaming_app_data() const { return overridden("APPDATA", xdg_config_home()); }
std::optional<fs::path> KnownFolders::local_app_data() const { return overridden("LOCALAPPDATA", xdg_data_home()); }

std::optional<std::string> KnownFolders::user_name() const {
  if (auto v = env_->get("USERNAME")) return v;
  if (!account_.name.empty()) return account_.name;
  if (auto v = env_->get("USER"); v && !v->empty()) return v;
  return std::nullopt;
}

std::optional<std::string> KnownFolders::windows_variable(std::string_view name) const {
  auto text = [](const std::optional<fs::path>& p) -> std::optional<std::string> {
    if (!p) return std::nullopt;
    return p->string();
  };
  if (name == "USERPROFILE") return text(user_profile());
  if (name == "APPDATA") return text(roaming_app_data());
  if (name == "LOCALAPPDATA") return text(local_app_data());
  if (name == "USERNAME") return user_name();
  return env_->get(name);
}

std::optional<fs::path> parse_user_dirs_desktop(std::string_view text, const fs::path& home) {
  static constexpr std::string_view kKey = "XDG_DESKTOP_DIR";
  std::optional<fs::path> found;
  for (const std::string& raw : split(text, '\n')) {
    std::string_view line = trim_ascii(raw);
    if (!starts_with(line, kKey)) continue;
    line = trim_ascii(line.substr(kKey.size()));
    if (line.empty() || line.front() != '=') continue;
    line = trim_ascii(line.substr(1));
    if (line.size() < 2 || line.front() != '"') continue;
    line.remove_prefix(1);
    // The value runs to the next unescaped quote; a backslash keeps the character after it.
    std::string value;
    bool closed = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      char c = line[i];
      if (c == '\\' && i + 1 < line.size()) {
        value.push_back(line[++i]);
      } else if (c == '"') {
        closed = true;
        break;
      } else {
        value.push_back(c);
      }
    }
    if (!closed) continue;
    if (starts_with(value, "$HOME")) {
      std::string_view rest = std::string_view(value).substr(5);
      if (!rest.empty() && rest.front() != '/') continue;
      while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
      if (home.empty()) continue;
      found = rest.empty() ? home : home / rest;
    } else if (starts_with(value, "/")) {
      found = fs::path(value);
    }
  }
  return found;
}

std::optional<fs::path> KnownFolders::desktop() const {
  auto h = home();
  if (!h) return std::nullopt;
  fs::path folder = *h / "Desktop";
  if (auto config = xdg_config_home()) {
    fs::path dirs = *config / "user-dirs.dirs";
    // Links are followed here: dotfile managers often link this file into place.
    UniqueFd fd(::open(dirs.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd) {
      if (auto text = read_up_to(fd.get(), 65536); text.ok()) {
        if (auto p = parse_user_dirs_desktop(*text, *h)) folder = *p;
      }
    }
  }
  // Like the shell's known folder lookup without flags: a folder that is not there is not given.
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return folder;
}

fs::path KnownFolders::temp_folder() const {
  if (auto p = absolute_variable("TMPDIR")) return *p;
  return "/tmp";
}

}  // namespace tarvik
