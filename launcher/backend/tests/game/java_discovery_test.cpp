#include "tarvik/backend/game/java_discovery.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;

// A fake runtime: bin/java holds a copy of this machine's ELF header (taken from /bin/sh).
fs::path make_runtime(const fs::path& home, const std::string& release_text) {
  std::string head = testing::read_file("/bin/sh").substr(0, 64);
  testing::write_file(home / "bin" / "java", head);
  testing::write_file(home / "release", release_text);
  return home / "bin" / "java";
}

std::string machine_arch() {
  struct utsname u {};
  ::uname(&u);
  return u.machine;
}

TEST(JavaDiscovery, FindsTheSystemJdk) {
  auto java = find_java_home(17);
  ASSERT_TRUE(java.has_value());
  EXPECT_TRUE(read_java_release_file(*java, 17));
  EXPECT_TRUE(fs::exists(jvm_library_path(java->parent_path().parent_path())));
  EXPECT_FALSE(find_java_home_in(17, nullptr, nullptr).has_value());
}

TEST(JavaDiscovery, ReleaseFileRules) {
  testing::TempDir tmp;
  const std::string arch = "OS_ARCH=\"" + machine_arch() + "\"\n";
  struct Case {
    std::string text;
    std::uint64_t want;
    bool ok;
  };
  const Case cases[] = {
      {"JAVA_VERSION=\"21.0.2\"\n" + arch, 21, true},
      {"JAVA_VERSION=\"17\"\r\n" + arch, 17, true},
      {"JAVA_VERSION=\"21-ea\"\n" + arch, 21, true},
      {"JAVA_VERSION=\"25+36\"\n" + arch, 25, true},
      {"JAVA_VERSION=\"1.8.0_392\"\n" + arch, 8, true},
      {"JAVA_VERSION=\"21.0.2\"\n" + arch, 17, false},
      {"JAVA_VERSION=\"\"\n" + arch, 0, false},
      {"JAVA_VERSION=\".1\"\n" + arch, 1, false},
      {"JAVA_VERSION=\"21\"\nOS_ARCH=\"sparc\"\n", 21, false},
      {"JAVA_VERSION=\"21\"\n", 21, true},  // no OS_ARCH: the executable's header decides
      {"IMPLEMENTOR=x\n", 21, false},
  };
  int i = 0;
  for (const auto& c : cases) {
    auto java = make_runtime(tmp / ("rt" + std::to_string(i++)), c.text);
    EXPECT_EQ(read_java_release_file(java, c.want), c.ok) << c.text;
  }
  // The first OS_ARCH line longer than 7 bytes names the architecture, even when its value
  // is empty (then this machine's executable decides) or unknown; a later line never does.
  const struct {
    std::size_t bytes;
    std::string first, second;
    bool ok;
  } arch_lines[] = {
      {7, "OS_ARCH", "OS_ARCH=\"sparc\"", false},                        // not an OS_ARCH= line
      {8, "OS_ARCH=", "OS_ARCH=\"sparc\"", true},                        // empty: the executable decides
      {9, "OS_ARCH=x", arch.substr(0, arch.size() - 1), false},  // "x"
  };
  for (const auto& c : arch_lines) {
    ASSERT_EQ(c.first.size(), c.bytes);
    auto java = make_runtime(tmp / ("arch" + std::to_string(c.bytes)),
                             "JAVA_VERSION=\"21\"\n" + c.first + "\n" + c.second + "\n");
    EXPECT_EQ(read_java_release_file(java, 21), c.ok) << c.bytes << " bytes: " << c.first;
  }
  // Exactly 32,768 bytes is read; one byte more is refused.
  std::string base = "JAVA_VERSION=\"21\"\n" + arch;
  auto at_limit = make_runtime(tmp / "limit", base + std::string(32768 - base.size(), '#'));
  EXPECT_TRUE(read_java_release_file(at_limit, 21));
  auto over = make_runtime(tmp / "over", base + std::string(32769 - base.size(), '#'));
  EXPECT_FALSE(read_java_release_file(over, 21));
  // An executable of another kind without OS_ARCH fails.
  auto script = make_runtime(tmp / "script", "JAVA_VERSION=\"21\"\n");
  testing::write_file(script, "#!/bin/sh\n");
  EXPECT_FALSE(read_java_release_file(script, 21));
}

TEST(JavaDiscovery, SearchOrderAndFolderPicks) {
  testing::TempDir tmp;
  const std::string arch = "OS_ARCH=\"" + machine_arch() + "\"\n";
  auto first = make_runtime(tmp / "first", "JAVA_VERSION=\"21\"\n" + arch);
  auto second = make_runtime(tmp / "second", "JAVA_VERSION=\"21\"\n" + arch);
  fs::create_directories(tmp / "empty");
  fs::create_directories(tmp / "links");
  fs::create_symlink(second, tmp / "links" / "java");
  std::string path = "relative/bin:" + (tmp / "empty").string() + ":" + (tmp / "links").string() + ":" +
                     first.parent_path().string();
  // A relative JAVA_HOME is ignored; the link's target is returned resolved.
  EXPECT_EQ(find_java_home_in(21, "relative", path.c_str()), fs::canonical(second));
  EXPECT_EQ(find_java_home_in(21, (tmp / "first").c_str(), path.c_str()), fs::canonical(first));
  EXPECT_FALSE(find_java_home_in(17, (tmp / "first").c_str(), path.c_str()).has_value());

  for (const fs::path& pick : {tmp / "first", tmp / "first" / "bin", tmp / "first" / "bin" / "java",
                               tmp / "first" / "BIN", tmp / "first" / "bin" / "JAVA", tmp / "first" / "bin/"}) {
    auto found = check_java_folder(pick, 21);
    ASSERT_TRUE(found.has_value()) << pick;
    EXPECT_EQ(*found, (pick.string().find("BIN") != std::string::npos ? tmp / "first" / "BIN" / ".." : tmp / "first")
                              .lexically_normal() / "bin" / "java")
        << pick;
  }
  EXPECT_FALSE(check_java_folder(tmp / "empty", 21).has_value());
  EXPECT_TRUE(jvm_dll_path_fits(tmp / "first"));
  EXPECT_FALSE(jvm_dll_path_fits(fs::path("/") / std::string(5000, 'a')));
}

}  // namespace
}  // namespace tarvik
