#include "tarvik/backend/prepare/class_sharing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "prepare_fixture.h"
#include "tarvik/backend/game/java_discovery.h"
#include "tarvik/clock.h"
#include "tarvik/platform/process.h"
#include "tarvik/text.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// A stand-in "java" whose dump writes its arguments and two environment variables into the
// archive file it is given.
constexpr const char* kRecordingJava = R"(#!/bin/sh
for a in "$@"; do case "$a" in -XX:SharedArchiveFile=*) f="${a#-XX:SharedArchiveFile=}";; esac; done
printf '%s\n' "$@" > "$f"
echo "env:$JAVA_TOOL_OPTIONS:$CLASSPATH" >> "$f"
)";

fs::path install_java(const fs::path& java_home, const std::string& script) {
  write_file(java_home / "bin" / "java", script);
  ::chmod((java_home / "bin" / "java").c_str(), 0755);
  write_file(java_home / "release", "JAVA_VERSION=\"21.0.1\"\n");
  return java_home / "bin" / "java";
}

std::vector<fs::path> files_in(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) out.push_back(e.path());
  return out;
}

TEST(ClassSharing, ArchiveOptionsFollowReleaseCollectorAndExtraArguments) {
  struct Case {
    std::uint64_t release;
    const char* collector;
    std::vector<std::string> extra;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {21, "ZGC", {}, {"-Xms64m", "-Xmx4096M", "-XX:+UseZGC", "-XX:+ZGenerational"}},
      {25, "ZGC", {}, {"-Xms64m", "-Xmx4096M", "-XX:+UseZGC", "-XX:+UseCompactObjectHeaders"}},
      {21, "G1", {"-Xmx2G", "-XX:+UseShenandoahGC", "-Xmx6G"}, {"-Xms64m", "-Xmx6G", "-XX:+UseShenandoahGC"}},
      {22, "G1", {"-XX:+UseZGC"}, {"-Xms64m", "-Xmx4096M", "-XX:+UseZGC", "-XX:+ZGenerational"}},
      {23, "ZGC", {}, {"-Xms64m", "-Xmx4096M", "-XX:+UseZGC"}},
  };
  for (const auto& c : cases) {
    JvmTuning t;
    t.release = c.release;
    t.max_heap_mb = 4096;
    t.collector = c.collector;
    t.extra_args = c.extra;
    EXPECT_EQ(class_sharing_archive_options(t), c.want) << c.release << " " << c.collector;
  }
}

TEST(ClassSharing, OneBackgroundBuildThenTheArchivesAreUsed) {
  TempDir dir;
  ::setenv("JAVA_TOOL_OPTIONS", "-Dleak=1", 1);
  JvmTuning t;
  t.java = install_java(dir / "jdk", kRecordingJava);
  t.home = dir / "home";
  t.profile_dir = dir / "home" / "instances" / "a";
  fs::create_directories(t.profile_dir);
  t.release = 17;
  t.max_heap_mb = 2048;
  t.collector = "G1";

  // Below release 19 nothing is read or written.
  EXPECT_TRUE(tune_jvm(t)->empty());
  EXPECT_FALSE(fs::exists(t.home / "gamedata"));

  t.release = 21;
  EXPECT_TRUE(tune_jvm(t)->empty());
  EXPECT_TRUE(tune_jvm(t)->empty());  // the same build is under way or done: no second one
  wait_for_class_sharing_builds();
  ::unsetenv("JAVA_TOOL_OPTIONS");
  std::vector<fs::path> archives;
  for (const auto& p : files_in(t.home / "gamedata" / "class-sharing"))
    if (p.filename() == "base.jsa") archives.push_back(p);
  ASSERT_EQ(archives.size(), 1u);
  const fs::path base = archives[0];
  auto lines = split(read_file(base), '\n');
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
            (std::vector<std::string>{"-Xms64m", "-Xmx2048M", "-XX:+UseG1GC", "--enable-native-access=ALL-UNNAMED",
                                      "-Xshare:dump"}));
  EXPECT_EQ(lines[6], "env::");
  for (const auto& p : files_in(base.parent_path()))
    EXPECT_TRUE(p.filename() == "base.jsa" || p.filename() == "base.lock") << p;

  auto options = tune_jvm(t);
  ASSERT_TRUE(options.ok());
  ASSERT_EQ(options->size(), 4u);
  const std::string key12 = base.parent_path().filename().string().substr(0, 12);
  const fs::path dynamic_a = t.profile_dir / ("tarvik-cds-21-" + key12 + ".jsa");
  EXPECT_EQ((*options)[0], "-XX:SharedArchiveFile=" + base.string() + ":" + dynamic_a.string());
  EXPECT_EQ(std::vector<std::string>(options->begin() + 1, options->end()),
            (std::vector<std::string>{"-XX:+AutoCreateSharedArchive", "-Xlog:cds=off", "-Xlog:cds+dynamic=off"}));

  // Another profile shares the base archive and gets its own dynamic one.
  JvmTuning other = t;
  other.profile_dir = dir / "home" / "instances" / "b";
  EXPECT_EQ((*tune_jvm(other))[0], "-XX:SharedArchiveFile=" + base.string() + ":" +
                                       (other.profile_dir / ("tarvik-cds-21-" + key12 + ".jsa")).string());
  // A different heap is another archive, not built yet.
  JvmTuning bigger = t;
  bigger.max_heap_mb = 4096;
  EXPECT_TRUE(tune_jvm(bigger)->empty());
  wait_for_class_sharing_builds();

  // A link where the dynamic archive belongs is refused.
  fs::create_symlink(dir / "elsewhere", dynamic_a);
  EXPECT_EQ(tune_jvm(t).error().status, 500);
}

TEST(ClassSharing, FailedOrEndlessDumpsLeaveNothing) {
  TempDir dir;
  FakeClock clock;  // the dump's 120 s limit passes in fake time
  set_default_clock(&clock);
  for (const char* script : {"#!/bin/sh\nexit 0\n", "#!/bin/sh\nexit 3\n", "#!/bin/sh\nexec sleep 600\n"}) {
    SCOPED_TRACE(script);
    fs::remove_all(dir / "home");
    fs::path java = install_java(dir / "jdk", script);
    fs::path folder = dir / "home" / "archive";
    fs::create_directories(folder);
    auto started = clock.monotonic_now();
    build_class_sharing_archive(folder / "base.jsa", java, {"-Xms64m"});
    for (const auto& p : files_in(folder)) EXPECT_EQ(p.filename(), "base.lock");
    if (std::string(script).find("sleep") != std::string::npos) {
      EXPECT_GE(clock.monotonic_now() - started, kClassSharingDumpLimit);
    }
  }
  set_default_clock(nullptr);
}

TEST(ClassSharing, DebianJdkBuildsAnArchiveThatTheNextStartMaps) {
  auto java = find_java_home(17);
  if (!java) GTEST_SKIP() << "no Java 17 on JAVA_HOME or PATH";
  TempDir dir;
  JvmTuning t;
  t.java = *java;
  t.home = dir / "home";
  t.profile_dir = dir / "profile";
  fs::create_directories(t.profile_dir);
  t.release = 21;  // this tuning starts at release 19; the dump itself runs on the JDK found
  t.max_heap_mb = 512;
  t.collector = "G1";
  ASSERT_TRUE(tune_jvm(t)->empty());
  wait_for_class_sharing_builds();
  auto options = tune_jvm(t);
  ASSERT_TRUE(options.ok());
  ASSERT_EQ(options->size(), 4u) << "no archive was built";
  std::string value = (*options)[0].substr(std::string("-XX:SharedArchiveFile=").size());
  fs::path base = value.substr(0, value.find(':'));
  EXPECT_TRUE(is_nonempty_file(base));

  // The base archive maps: with -Xshare:on the JVM refuses to start otherwise.
  ChildCommand run;
  run.program = *java;
  run.arguments = class_sharing_archive_options(t);
  run.arguments.push_back("-XX:SharedArchiveFile=" + base.string());
  run.arguments.push_back("-Xshare:on");
  run.arguments.push_back("-version");
  run.stdout_mode = ChildStream::Null;
  run.stderr_mode = ChildStream::Null;
  auto child = spawn_child(run);
  ASSERT_TRUE(child.ok());
  EXPECT_EQ(*reap_child(child->pid), 0);
}

TEST(ClassSharing, FlagsKeepOnlyTheBaseArchiveWhenAJarCannotBeShared) {
  TempDir dir;
  write_file(dir / "ok.jar", prepare_testing::make_zip({{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"}}));
  write_file(dir / "plain.jar", prepare_testing::make_zip({{"a.class", "x"}}));
  write_file(dir / "big.jar", prepare_testing::make_zip({{"META-INF/MANIFEST.MF", std::string(600 * 1024, 'm')}}));
  fs::create_directories(dir / "folder.jar");
  const std::vector<std::string> options{"-XX:SharedArchiveFile=/a/base.jsa:/p/dyn.jsa", "-XX:+AutoCreateSharedArchive",
                                         "-Xlog:cds=off", "-Xlog:cds+dynamic=off"};
  const std::vector<std::string> base_only{"-XX:SharedArchiveFile=/a/base.jsa", "-Xlog:cds=off",
                                           "-Xlog:cds+dynamic=off"};
  EXPECT_EQ(class_sharing_flags(options, {dir / "ok.jar", dir / "plain.jar"}), options);
  for (const char* bad : {"big.jar", "folder.jar", "missing.jar"})
    EXPECT_EQ(class_sharing_flags(options, {dir / "ok.jar", dir / bad}), base_only) << bad;
  EXPECT_TRUE(class_sharing_flags({}, {dir / "big.jar"}).empty());
}

}  // namespace
}  // namespace tarvik
