#pragma once
// The user's folders and name, in the terms the rest of the launcher uses: the profile
// folder (USERPROFILE), the roaming application data folder (APPDATA), the local
// application data folder (LOCALAPPDATA), the Desktop, the temporary folder and the user
// name (USERNAME). On Linux these come from the XDG base and user folders:
//
//   USERPROFILE   $HOME, else the home folder of the account
//   APPDATA       $XDG_CONFIG_HOME, else ~/.config
//   LOCALAPPDATA  $XDG_DATA_HOME, else ~/.local/share (installed programs and their data
//                 live there; XDG_STATE_HOME is meant for logs and history)
//   Desktop       XDG_DESKTOP_DIR of user-dirs.dirs in the config folder, else ~/Desktop;
//                 absent when that folder does not exist
//   temporary     $TMPDIR, else /tmp
//   USERNAME      the account's name, else $USER
//
// A variable of the Windows name that is actually set (tests and CI point them at temporary
// folders) wins over the mapping, empty values included. XDG variables that are empty or not
// absolute are ignored, as the XDG rules ask.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarvik {

// Read access to environment variables; the system one reads the process environment.
class Environment {
 public:
  virtual ~Environment() = default;
  virtual std::optional<std::string> get(std::string_view name) const = 0;
};

class SystemEnvironment final : public Environment {
 public:
  std::optional<std::string> get(std::string_view name) const override;
};

// For tests: an environment that holds only what the test puts in.
class FakeEnvironment final : public Environment {
 public:
  FakeEnvironment() = default;
  FakeEnvironment(std::initializer_list<std::pair<const std::string, std::string>> values) : values_(values) {}
  std::optional<std::string> get(std::string_view name) const override;
  void set(std::string name, std::string value) { values_[std::move(name)] = std::move(value); }
  void unset(const std::string& name) { values_.erase(name); }

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

// The account's entry in the user database (getpwuid of the effective user).
struct UserAccount {
  std::string name;             // empty when unknown
  std::filesystem::path home;   // empty when unknown
};
UserAccount current_user_account();

class KnownFolders {
 public:
  // The process environment and the current account.
  KnownFolders();
  // For tests: any environment and account. The environment must outlive this object.
  KnownFolders(const Environment& env, UserAccount account);

  // The value of a variable as the launcher's Windows names mean it. For "USERPROFILE",
  // "APPDATA", "LOCALAPPDATA" and "USERNAME" (exact case): the variable itself when it is
  // set, else the Linux mapping above (absent when that cannot be had either). Any other
  // name: the environment's value.
  std::optional<std::string> windows_variable(std::string_view name) const;

  std::optional<std::filesystem::path> user_profile() const;
  std::optional<std::filesystem::path> roaming_app_data() const;
  std::optional<std::filesystem::path> local_app_data() const;
  std::optional<std::string> user_name() const;
  // The Desktop folder; absent when it cannot be found or is not an existing folder.
  std::optional<std::filesystem::path> desktop() const;
  // Never empty: $TMPDIR when it is absolute, else "/tmp".
  std::filesystem::path temp_folder() const;

  // The XDG folders themselves, without the Windows overrides (the trash lives in the real
  // data folder even when LOCALAPPDATA points elsewhere).
  std::optional<std::filesystem::path> home() const;
  std::optional<std::filesystem::path> xdg_config_home() const;
  std::optional<std::filesystem::path> xdg_data_home() const;

  const Environment& environment() const { return *env_; }

 private:
  std::optional<std::filesystem::path> absolute_variable(std::string_view name) const;
  std::optional<std::filesystem::path> overridden(std::string_view name,
                                                  std::optional<std::filesystem::path> fallback) const;

  const Environment* env_;
  UserAccount account_;
};

// Reads XDG_DESKTOP_DIR from the text of a user-dirs.dirs file: a line
// XDG_DESKTOP_DIR="$HOME/Some Folder" or XDG_DESKTOP_DIR="/absolute/folder" (the last such
// line wins). Absent when there is no usable line.
std::optional<std::filesystem::path> parse_user_dirs_desktop(std::string_view text, const std::filesystem::path& home);

}  // namespace tarvik
