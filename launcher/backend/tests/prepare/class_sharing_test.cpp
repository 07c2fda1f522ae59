#include "tarvik/backend/prepare/class_sharing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>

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
  ScopedDefaultClock use_clock(clock);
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
}

struct RunResult {
  int code = -1;
  std::string out;
};

// Runs a program with its standard output captured (standard error dropped).
RunResult run(const fs::path& program, std::vector<std::string> arguments) {
  ChildCommand command;
  command.program = program;
  command.arguments = std::move(arguments);
  command.stdin_mode = ChildStream::Null;
  command.stdout_mode = ChildStream::Pipe;
  command.stderr_mode = ChildStream::Null;
  auto child = spawn_child(command);
  if (!child.ok()) return {};
  RunResult r;
  char buf[4096];
  for (ssize_t n; (n = ::read(child->stdout_pipe.get(), buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    r.out.append(buf, static_cast<std::size_t>(n));
  }
  auto code = reap_child(child->pid);
  r.code = code.ok() ? *code : -1;
  return r;
}

// The game: one class in a jar.
fs::path make_game_jar(const fs::path& javac, const fs::path& dir) {
  write_file(dir / "src" / "Hello.java",
             "public class Hello { public static void main(String[] a) { System.out.println(\"game running\"); } }\n");
  if (run(javac, {"-d", (dir / "classes").string(), (dir / "src" / "Hello.java").string()}).code != 0) return {};
  fs::path jar = dir / "game.jar";
  write_file(jar, prepare_testing::make_zip({{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"},
                                             {"Hello.class", read_file(dir / "classes" / "Hello.class")}}));
  return jar;
}

// The newest JDK of release 19 or later under /usr/lib/jvm that the launcher's own folder
// check accepts: its java and its release.
std::optional<std::pair<fs::path, std::uint64_t>> newer_jdk() {
  std::optional<std::pair<fs::path, std::uint64_t>> best;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/jvm", ec)) {
    for (std::uint64_t release = 19; release < 100; ++release) {
      auto java = check_java_folder(entry.path(), release);
      if (!java) continue;
      if (!best || release > best->second) best.emplace(*java, release);
      break;
    }
  }
  return best;
}

TEST(ClassSharing, ANewerJdkRunsTheOptionsTwiceAndTheSecondStartUsesTheDynamicArchive) {
  auto jdk = newer_jdk();
  if (!jdk) {
    GTEST_SKIP() << "no Java of release 19 or later under /usr/lib/jvm, so the base and dynamic archive options "
                    "cannot run on a real JVM here";
  }
  const fs::path javac = jdk->first.parent_path() / "javac";
  if (!fs::is_regular_file(javac)) GTEST_SKIP() << jdk->first << " has no javac to build the test game with";
  TempDir dir;
  const fs::path jar = make_game_jar(javac, dir.path());
  ASSERT_FALSE(jar.empty()) << "javac failed";

  JvmTuning t;
  t.java = jdk->first;
  t.home = dir / "home";
  t.profile_dir = dir / "home" / "instances" / "a";
  fs::create_directories(t.profile_dir);
  t.release = jdk->second;
  t.max_heap_mb = 256;
  t.collector = "G1";
  ASSERT_TRUE(tune_jvm(t)->empty());  // the base archive is built in the background
  wait_for_class_sharing_builds();
  auto options = tune_jvm(t);
  ASSERT_TRUE(options.ok());
  ASSERT_EQ(options->size(), 4u) << "the Java " << t.release << " at " << t.java << " built no base archive";
  const std::vector<std::string> flags = class_sharing_flags(*options, {jar});
  ASSERT_EQ(flags, *options);
  const std::string files = flags[0].substr(std::string("-XX:SharedArchiveFile=").size());
  const fs::path dynamic = files.substr(files.find(kArchivePathSeparator) + 1);
  ASSERT_FALSE(fs::exists(dynamic));

  // The game's start: heap and collector options, the archive options, then the game.
  auto start = [&](const std::vector<std::string>& logging) {
    std::vector<std::string> args = class_sharing_archive_options(t);
    args.insert(args.end(), flags.begin(), flags.end());
    args.insert(args.end(), logging.begin(), logging.end());
    args.insert(args.end(), {"-cp", jar.string(), "Hello"});
    return run(t.java, args);
  };
  RunResult first = start({});
  ASSERT_EQ(first.code, 0) << first.out;
  EXPECT_EQ(first.out, "game running\n");
  ASSERT_TRUE(is_nonempty_file(dynamic)) << "the first start recorded no dynamic archive";
  const auto recorded = fs::last_write_time(dynamic);

  // The second start loads the game's class from the dynamic archive and leaves it as it was.
  RunResult second = start({"-Xlog:class+load=info"});
  ASSERT_EQ(second.code, 0) << second.out.substr(0, 4000);
  EXPECT_NE(second.out.find("game running"), std::string::npos);
  EXPECT_NE(second.out.find("Hello source: shared objects file (top)"), std::string::npos)
      << second.out.substr(0, 4000);
  EXPECT_EQ(fs::last_write_time(dynamic), recorded);
}

TEST(ClassSharing, TheDebianJdk17GetsNoArchiveOptionsAndStartsWithoutThem) {
  auto java = find_java_home(17);
  if (!java) GTEST_SKIP() << "no Java 17 on JAVA_HOME or PATH";
  const fs::path javac = java->parent_path() / "javac";
  if (!fs::is_regular_file(javac)) GTEST_SKIP() << *java << " has no javac to build the test game with";
  TempDir dir;
  const fs::path jar = make_game_jar(javac, dir.path());
  ASSERT_FALSE(jar.empty()) << "javac failed";
  JvmTuning t;
  t.java = *java;
  t.home = dir / "home";
  t.profile_dir = dir / "home" / "instances" / "a";
  fs::create_directories(t.profile_dir);
  t.release = 17;
  t.max_heap_mb = 256;
  t.collector = "G1";
  auto options = tune_jvm(t);
  ASSERT_TRUE(options.ok());
  EXPECT_TRUE(options->empty());
  wait_for_class_sharing_builds();
  EXPECT_FALSE(fs::exists(t.home / "gamedata"));  // nothing built in the background either
  EXPECT_TRUE(fs::is_empty(t.profile_dir));

  std::vector<std::string> args = class_sharing_archive_options(t);
  args.insert(args.end(), {"-cp", jar.string(), "Hello"});
  RunResult game = run(t.java, args);
  EXPECT_EQ(game.code, 0);
  EXPECT_EQ(game.out, "game running\n");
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
