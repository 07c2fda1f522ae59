// Runs the real tarvik-game program against the installed JDK.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "jdk_fixture.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const std::filesystem::path kHost = TARVIK_GAME_HOST_PROGRAM;

class GameHostProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    jdk_ = find_jdk();
    if (!jdk_) return;
    classes_ = std::make_unique<TempDir>();
    compile_error_ = compile_java(*jdk_, classes_->path(),
                                  {{"Hello.java", kHelloJava},
                                   {"Thrower.java", kThrowerJava},
                                   {"NoMain.java", kNoMainJava},
                                   {"a/b/C.java", kDottedJava}});
  }
  static void TearDownTestSuite() { classes_.reset(); }

  void SetUp() override {
    if (!jdk_) GTEST_SKIP() << "No JDK is installed (javac and libjvm.so).";
    ASSERT_FALSE(compile_error_) << *compile_error_;
  }

  // Writes the Java options into an argument file and runs the host.
  RunOutput run_host(const std::string& arg_file_text, const std::vector<std::string>& rest) {
    auto path = work_ / "args.txt";
    write_file(path, arg_file_text);
    std::vector<std::string> args{"--jvm", jdk_->libjvm().string(), "@" + path.string()};
    args.insert(args.end(), rest.begin(), rest.end());
    return run_program(kHost, args);
  }
  std::string cp_line() const { return "-cp \"" + classes_->path().string() + "\"\n"; }

  static inline std::optional<Jdk> jdk_;
  static inline std::unique_ptr<TempDir> classes_;
  static inline std::optional<std::string> compile_error_;
  TempDir work_;
};

TEST_F(GameHostProgram, RunsMainWithItsArguments) {
  auto r = run_host(cp_line() + "-Xss2m\n", {"Hello", "a", "b c"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "args=2\n[a] 61\n[b c] 62 20 63\n");
  EXPECT_EQ(r.err, "");

  auto none = run_host(cp_line(), {"Hello"});
  EXPECT_EQ(none.exit_code, 0) << none.err;
  EXPECT_EQ(none.out, "args=0\n");
}

TEST_F(GameHostProgram, GameArgumentsFromAnArgumentFileArriveUnchanged) {
  // Game arguments in a file after the main class: an at sign inside is not expanded again,
  // and characters outside the Basic Multilingual Plane survive as one code point.
  write_file(work_ / "game.txt", "\"@not-a-file\" \"\xF0\x9F\x8E\xAE\" \"x\\\\y\"\n");
  auto r = run_host(cp_line(), {"a.b.C", "@" + (work_ / "game.txt").string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("dotted @not-a-file|"));

  auto cps = run_host(cp_line(), {"Hello", "@" + (work_ / "game.txt").string()});
  EXPECT_THAT(cps.out, HasSubstr("1f3ae\n"));
  EXPECT_THAT(cps.out, HasSubstr("] 78 5c 79\n"));
}

TEST_F(GameHostProgram, JavaFailuresEndWithCodeOne) {
  auto thrown = run_host(cp_line(), {"Thrower"});
  EXPECT_EQ(thrown.exit_code, 1);
  EXPECT_THAT(thrown.err, HasSubstr("java.lang.IllegalStateException: boom"));
  EXPECT_THAT(thrown.err, Not(HasSubstr("Tarvik:")));

  auto missing = run_host(cp_line(), {"x.y.Missing"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_THAT(missing.err, HasSubstr("NoClassDefFoundError"));
  EXPECT_THAT(missing.err, HasSubstr("Tarvik: The main class x.y.Missing was not found on the class path.\n"));

  write_file(work_ / "main.txt", std::string("\"Hel\0lo\"\n", 10));
  auto bad_name = run_host(cp_line(), {"@" + (work_ / "main.txt").string()});
  EXPECT_EQ(bad_name.exit_code, 1);
  // The main class also names itself in -Dsun.java.command, so the option check refuses it first.
  EXPECT_EQ(bad_name.err, std::string("Tarvik: A Java option holds a NUL character: -Dsun.java.command=Hel\0lo\n", 71));

  auto no_main = run_host(cp_line(), {"NoMain"});
  EXPECT_EQ(no_main.exit_code, 1);
  EXPECT_THAT(no_main.err, HasSubstr("Tarvik: NoMain has no main method.\n"));

  auto bad_flag = run_host(cp_line() + "-XX:+NoSuchFlag\n", {"Hello"});
  EXPECT_EQ(bad_flag.exit_code, 1);
  EXPECT_THAT(bad_flag.err, HasSubstr("Tarvik: Java couldn't start (code -"));
  EXPECT_THAT(bad_flag.err, HasSubstr("). Check this profile's Java arguments.\n"));
  EXPECT_EQ(bad_flag.out, "");
}

TEST_F(GameHostProgram, RefusalsBeforeJavaStarts) {
  auto no_jvm = run_program(kHost, {"Hello"});
  EXPECT_EQ(no_jvm.exit_code, 1);
  EXPECT_EQ(no_jvm.err, "Tarvik: The game host needs --jvm <path to libjvm.so> first.\n");

  auto bad_path = run_program(kHost, {"--jvm", (work_ / "libjvm.so").string(), "Hello"});
  EXPECT_EQ(bad_path.exit_code, 1);
  EXPECT_THAT(bad_path.err, StartsWith("Tarvik: Couldn't load Java from " + (work_ / "libjvm.so").string() +
                                       ": dlopen failed"));

  // A library without the invocation entry.
  auto not_java = run_program(kHost, {"--jvm", "libm.so.6", "Hello"});
  EXPECT_EQ(not_java.exit_code, 1);
  EXPECT_THAT(not_java.err, StartsWith("Tarvik: This Java runtime can't be started: dlsym failed"));

  auto bad_text = run_program(kHost, {"--jvm", jdk_->libjvm().string(), "Hello", "\xFF"});
  EXPECT_EQ(bad_text.exit_code, 1);
  EXPECT_EQ(bad_text.err, "Tarvik: An argument is not valid text.\n");

  // A NUL inside an argument file is valid text, but cannot reach the runtime.
  write_file(work_ / "nul.txt", std::string("-Da=\0b\n", 7));
  auto nul_option = run_program(kHost, {"--jvm", jdk_->libjvm().string(), "@" + (work_ / "nul.txt").string(), "M"});
  EXPECT_EQ(nul_option.exit_code, 1);
  EXPECT_EQ(nul_option.err, std::string("Tarvik: A Java option holds a NUL character: -Da=\0b\n", 52));

  write_file(work_ / "q.txt", "\"open\n");
  auto unclosed = run_program(kHost, {"--jvm", jdk_->libjvm().string(), "@" + (work_ / "q.txt").string(), "M"});
  EXPECT_EQ(unclosed.exit_code, 1);
  EXPECT_EQ(unclosed.err, "Tarvik: An argument file has an unclosed quote.\n");
  EXPECT_EQ(unclosed.out, "");
}

}  // namespace
}  // namespace tarvik::testing
