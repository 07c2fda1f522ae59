#include "tarvik/platform/known_folders.h"

#include <gtest/gtest.h>

#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

const UserAccount kAccount{"steve", "/home/steve"};

struct VariableCase {
  const char* name;
  FakeEnvironment env;
  std::optional<std::string> expected;
};

TEST(KnownFolders, WindowsVariablesHonourSetValuesThenMapOntoXdgFolders) {
  const VariableCase cases[] = {
      // A variable of the Windows name wins, even when empty.
      {"USERPROFILE", {{"USERPROFILE", "/ci/profile"}, {"HOME", "/home/other"}}, "/ci/profile"},
      {"APPDATA", {{"APPDATA", ""}, {"XDG_CONFIG_HOME", "/xdg/config"}}, ""},
      {"LOCALAPPDATA", {{"LOCALAPPDATA", "/ci/local"}}, "/ci/local"},
      {"USERNAME", {{"USERNAME", "Alex"}, {"USER", "root"}}, "Alex"},
      // Then the XDG variables.
      {"APPDATA", {{"XDG_CONFIG_HOME", "/xdg/config"}, {"HOME", "/h"}}, "/xdg/config"},
      {"LOCALAPPDATA", {{"XDG_DATA_HOME", "/xdg/data"}, {"HOME", "/h"}}, "/xdg/data"},
      // Then the folders in HOME; empty or relative XDG values are ignored.
      {"USERPROFILE", {{"HOME", "/h"}}, "/h"},
      {"APPDATA", {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "relative/config"}}, "/h/.config"},
      {"LOCALAPPDATA", {{"HOME", "/h"}, {"XDG_DATA_HOME", ""}}, "/h/.local/share"},
      // Without HOME, the account's home folder and name.
      {"USERPROFILE", {}, "/home/steve"},
      {"LOCALAPPDATA", {{"HOME", "not/absolute"}}, "/home/steve/.local/share"},
      {"USERNAME", {{"USER", "root"}}, "steve"},
      // Other names come straight from the environment.
      {"TARVIK_FLAVOR", {{"TARVIK_FLAVOR", "canary"}}, "canary"},
      {"TARVIK_FLAVOR", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    KnownFolders folders(c.env, kAccount);
    EXPECT_EQ(folders.windows_variable(c.name), c.expected) << c.name;
  }
}

TEST(KnownFolders, NothingToMapGivesAbsentFolders) {
  FakeEnvironment env;
  KnownFolders folders(env, UserAccount{});
  EXPECT_EQ(folders.user_profile(), std::nullopt);
  EXPECT_EQ(folders.roaming_app_data(), std::nullopt);
  EXPECT_EQ(folders.local_app_data(), std::nullopt);
  EXPECT_EQ(folders.desktop(), std::nullopt);
  EXPECT_EQ(folders.user_name(), std::nullopt);
  env.set("USER", "fallback");
  EXPECT_EQ(folders.user_name(), "fallback");
}

TEST(KnownFolders, OverriddenLocalAppDataLeavesTheXdgFolderAlone) {
  FakeEnvironment env{{"HOME", "/h"}, {"LOCALAPPDATA", "/ci/local"}};
  KnownFolders folders(env, kAccount);
  EXPECT_EQ(folders.local_app_data(), fs::path("/ci/local"));
  EXPECT_EQ(folders.xdg_data_home(), fs::path("/h/.local/share"));
}

TEST(KnownFolders, TempFolderComesFromAnAbsoluteTmpdir) {
  FakeEnvironment env{{"TMPDIR", "/var/tmp/me"}};
  EXPECT_EQ(KnownFolders(env, kAccount).temp_folder(), fs::path("/var/tmp/me"));
  env.set("TMPDIR", "relative");
  EXPECT_EQ(KnownFolders(env, kAccount).temp_folder(), fs::path("/tmp"));
  env.unset("TMPDIR");
  EXPECT_EQ(KnownFolders(env, kAccount).temp_folder(), fs::path("/tmp"));
}

TEST(KnownFolders, ParsesTheDesktopLineOfUserDirs) {
  const fs::path home = "/home/steve";
  const struct {
    const char* text;
    std::optional<fs::path> expected;
  } cases[] = {
      {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
       fs::path("/home/steve/Schreibtisch")},
      {"XDG_DESKTOP_DIR = \"/data/desk\"", fs::path("/data/desk")},
      {"XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\"\"", fs::path("/home/steve/My \"Desk\"")},
      {"XDG_DESKTOP_DIR=\"$HOME/\"", home},
      {"XDG_DESKTOP_DIR=\"$HOME/a\"\nXDG_DESKTOP_DIR=\"$HOME/b\"", fs::path("/home/steve/b")},
      // Not usable: another variable after $HOME, a relative path, no closing quote, no quotes.
      {"XDG_DESKTOP_DIR=\"$HOMER/x\"", std::nullopt},
      {"XDG_DESKTOP_DIR=\"Desktop\"", std::nullopt},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop", std::nullopt},
      {"XDG_DESKTOP_DIR=$HOME/Desktop", std::nullopt},
      {"#XDG_DESKTOP_DIR=\"$HOME/x\"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_user_dirs_desktop(c.text, home), c.expected) << c.text;
}

TEST(KnownFolders, DesktopFollowsUserDirsAndMustExist) {
  TempDir tmp;
  FakeEnvironment env{{"HOME", tmp.path().string()}};
  KnownFolders folders(env, kAccount);
  EXPECT_EQ(folders.desktop(), std::nullopt);  // ~/Desktop is not there

  fs::create_directories(tmp / "Desktop");
  EXPECT_EQ(folders.desktop(), tmp / "Desktop");

  testing::write_file(tmp / ".config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
  EXPECT_EQ(folders.desktop(), std::nullopt);  // named, but missing
  fs::create_directories(tmp / "Bureau");
  EXPECT_EQ(folders.desktop(), tmp / "Bureau");

  // The file is looked up in XDG_CONFIG_HOME when that is set.
  env.set("XDG_CONFIG_HOME", (tmp / "elsewhere").string());
  EXPECT_EQ(folders.desktop(), tmp / "Desktop");
}

}  // namespace
}  // namespace tarvik
