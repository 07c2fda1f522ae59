#include "tarvik/game_host/command_line.h"

#include <gtest/gtest.h>

#include "tarvik/testing/temp_dir.h"

namespace tarvik::game_host {
namespace {

using Words = std::vector<std::string>;

std::string error_of(const auto& parsed) {
  auto* e = std::get_if<CommandLineError>(&parsed);
  return e ? e->message : std::string("<no error>");
}

struct ArgFileCase {
  const char* name;
  std::string text;
  Words words;           // when no error
  std::string error;     // expected message, empty for success
};

TEST(ArgumentFileText, SplitsQuotesEscapesAndComments) {
  const std::vector<ArgFileCase> cases = {
      {"plain words", "-Xmx2G  -Dx=1\tMain", {"-Xmx2G", "-Dx=1", "Main"}, ""},
      {"comment and blank lines", "  # a comment\n\n   \n-a\n", {"-a"}, ""},
      {"hash inside a word", "a#b #c", {"a#b", "#c"}, ""},
      {"quoted part joins", "-Dname=\"a b\"c", {"-Dname=a bc"}, ""},
      {"empty quotes give an empty word", "\"\" x", {"", "x"}, ""},
      {"doubled backslashes in quotes", "-Dpath=\"C:\\\\Program Files\\\\x\"", {"-Dpath=C:\\Program Files\\x"}, ""},
      {"single backslashes in quotes", "-Dpath=\"C:\\Program Files\\x\"", {"-Dpath=C:Program Filesx"}, ""},
      {"unquoted backslashes kept", "-Dpath=C:\\Program\\x", {"-Dpath=C:\\Program\\x"}, ""},
      {"escaped quote keeps quoting", "\"a\\\"b c\"", {"a\"b c"}, ""},
      {"backslash n is the letter n", "\"a\\nb\"", {"anb"}, ""},
      {"single quotes are ordinary", "'a b'", {"'a", "b'"}, ""},
      {"CRLF lines", "a\r\nb\r\n", {"a", "b"}, ""},
      {"last line without line feed", "a\nb", {"a", "b"}, ""},
      {"unicode white space separates", "a\u00A0b\u3000c", {"a", "b", "c"}, ""},
      {"byte-order mark stays in the first word", "\xEF\xBB\xBFx", {"\xEF\xBB\xBFx"}, ""},
      {"unclosed quote", "\"abc\n\"", {}, "An argument file has an unclosed quote."},
      {"escape at end of line", "\"abc\\\nx\"", {}, "An argument file ends in the middle of an escape."},
  };
  for (const auto& c : cases) {
    auto parsed = parse_argument_file_text(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(std::holds_alternative<Words>(parsed)) << c.name << ": " << error_of(parsed);
      EXPECT_EQ(std::get<Words>(parsed), c.words) << c.name;
    } else {
      EXPECT_EQ(error_of(parsed), c.error) << c.name;
    }
  }
}

TEST(ArgumentFiles, ExpandOnceInPlaceAndReportReadErrors) {
  testing::TempDir dir;
  testing::write_file(dir / "a.txt", "--jvm /j.so\n@inner.txt -cp x\n");
  testing::write_file(dir / "bad.txt", "\xFF\xFE");
  auto a = "@" + (dir / "a.txt").string();

  auto expanded = expand_argument_files({a, "Main", "@", "@" + (dir / "a.txt").string()});
  ASSERT_TRUE(std::holds_alternative<Words>(expanded)) << error_of(expanded);
  EXPECT_EQ(std::get<Words>(expanded), (Words{"--jvm", "/j.so", "@inner.txt", "-cp", "x", "Main", "@", "--jvm",
                                              "/j.so", "@inner.txt", "-cp", "x"}));

  auto missing = "@" + (dir / "nope.txt").string();
  EXPECT_EQ(error_of(expand_argument_files({missing})),
            "Couldn't read the argument file " + (dir / "nope.txt").string() +
                ": No such file or directory (os error 2)");
  EXPECT_EQ(error_of(expand_argument_files({"@" + (dir / "bad.txt").string()})),
            "Couldn't read the argument file " + (dir / "bad.txt").string() +
                ": stream did not contain valid UTF-8");
  EXPECT_EQ(error_of(expand_argument_files({"--jvm", "\xC0\x80"})), "An argument is not valid text.");
}

TEST(CommandLine, BuildsOptionsMainClassAndGameArguments) {
  auto parsed = build_command_line({"--jvm", "/jdk/lib/server/libjvm.so", "-Xmx1G", "-cp", "a.jar:b.jar",
                                    "--add-opens", "java.base/java.lang=ALL-UNNAMED", "--add-exports=x",
                                    "--class-path=y", "net.Main", "-cp", "@keep", ""});
  ASSERT_TRUE(std::holds_alternative<GameHostCommandLine>(parsed)) << error_of(parsed);
  const auto& cl = std::get<GameHostCommandLine>(parsed);
  EXPECT_EQ(cl.jvm_path, "/jdk/lib/server/libjvm.so");
  EXPECT_EQ(cl.main_class, "net.Main");
  EXPECT_EQ(cl.java_options,
            (Words{"-Xmx1G", "-Djava.class.path=a.jar:b.jar", "--add-opens=java.base/java.lang=ALL-UNNAMED",
                   "--add-exports=x", "--class-path=y", "-Dsun.java.command=net.Main",
                   "-Dsun.java.launcher=SUN_STANDARD"}));
  EXPECT_EQ(cl.game_arguments, (Words{"-cp", "@keep", ""}));

  // An empty argument or a lone at sign where options are expected is the main class.
  for (const char* main : {"", "@"}) {
    auto p = build_command_line({"--jvm", "/j", "-Xss2m", main, "x"});
    ASSERT_TRUE(std::holds_alternative<GameHostCommandLine>(p)) << error_of(p);
    EXPECT_EQ(std::get<GameHostCommandLine>(p).main_class, main);
  }
}

TEST(CommandLine, RefusalsNameTheArgument) {
  const std::string jvm_msg = "The game host needs --jvm <path to libjvm.so> first.";
  const std::vector<std::pair<Words, std::string>> cases = {
      {{}, jvm_msg},
      {{"--jvm"}, jvm_msg},
      {{"--jvm", ""}, jvm_msg},
      {{"-Xmx1G", "--jvm", "/j"}, jvm_msg},
      {{"--jvm", "/j", "-jar", "x.jar"}, "-jar is a java option the game host doesn't support."},
      {{"--jvm", "/j", "--version", "M"}, "--version is a java option the game host doesn't support."},
      {{"--jvm", "/j", "-splash:img.png", "M"}, "-splash:img.png is a java option the game host doesn't support."},
      {{"--jvm", "/j", "-cp"}, "-cp needs a class path after it."},
      {{"--jvm", "/j", "--class-path"}, "--class-path needs a class path after it."},
      {{"--jvm", "/j", "--add-opens"}, "--add-opens needs a value after it."},
      {{"--jvm", "/j", "-Xmx1G", "-splash"}, "No main class was given."},
      {{"--jvm", "/j"}, "No main class was given."},
  };
  for (const auto& [args, message] : cases) EXPECT_EQ(error_of(build_command_line(args)), message);
}

TEST(StackSize, LastValidXssOfAtLeastOneMebibyte) {
  constexpr std::uint64_t MiB = 1024 * 1024;
  const std::vector<std::pair<Words, std::uint64_t>> cases = {
      {{}, 8 * MiB},
      {{"-Xss512k"}, 8 * MiB},
      {{"-Xss2M"}, 2 * MiB},
      {{"-Xss1048576"}, MiB},
      {{"-Xss4m", "-Xss1mb"}, 4 * MiB},
      {{"-Xss4m", "-Xss99999999999999999999"}, 4 * MiB},
      {{"-Xss3m", "-Xss17179869184g"}, 3 * MiB},  // the product overflows
      {{"-Xss16m", "-Xss512k"}, 8 * MiB},         // the last valid one decides, even when small
      {{"-Xssm"}, 8 * MiB},
      {{"-Xss1G"}, 1024 * MiB},
  };
  for (const auto& [opts, size] : cases) EXPECT_EQ(game_thread_stack_size(opts), size) << ::testing::PrintToString(opts);
}

}  // namespace
}  // namespace tarvik::game_host
