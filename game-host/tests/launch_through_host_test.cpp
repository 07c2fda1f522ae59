// The launcher's launch command with the real game host and the installed JDK.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "jdk_fixture.h"
#include "tarvik/backend/launch/launch_command.h"
#include "tarvik/game_host/command_line.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const std::string kToken = "mc-access-0123456789abcdefXYZ";

class LaunchThroughHost : public ::testing::Test {
 protected:
  void SetUp() override {
    jdk_ = find_jdk();
    if (!jdk_) GTEST_SKIP() << "No JDK is installed (javac and libjvm.so).";
    auto error = compile_java(*jdk_, dir_ / "classes", {{"Log4j.java", kLog4jJava}});
    ASSERT_FALSE(error) << *error;
    fs::create_directories(dir_ / "profile");
    services_.registry = &registry_;
    services_.environment = {"PATH=/usr/bin:/bin", "JAVA_TOOL_OPTIONS=-Dleak=1"};
  }

  PreparedLaunch plan() {
    PreparedLaunch p;
    p.profile_folder = dir_ / "profile";
    p.java_executable = jdk_->java();
    p.java_major_version = 17;
    p.jvm_options = {"-cp", (dir_ / "classes").string(), "-Xss2m"};
    p.main_class = "Log4j";
    p.game_arguments = {"--username", "${auth_player_name}", "@kept", "--accessToken", "${auth_access_token}"};
    fs::path run = dir_ / ("run" + std::to_string(++runs_));
    fs::create_directories(run);
    p.run_folder = RunFolder(run);
    return p;
  }

  std::string launch_and_read_log() {
    auto run = write_launch_command(plan(), "Steve", "0c0ffee0-1111-4222-8333-444455556666", SecretBuffer(kToken),
                                    false, services_);
    EXPECT_TRUE(run.ok()) << run.error().message;
    if (!run.ok()) return {};
    for (auto& r : run->output_receivers) r.wait();
    EXPECT_EQ(wait_native_process(*run->process).value(), 0);
    return read_file(run->run_log_path);
  }

  std::optional<Jdk> jdk_;
  TempDir dir_;
  NativeProcessRegistry registry_;
  LaunchServices services_;
  int runs_ = 0;
};

TEST_F(LaunchThroughHost, TokenReachesTheGameOnlyThroughThePipe) {
  fs::create_directories(dir_ / "launcher");
  fs::copy_file(TARVIK_GAME_HOST_PROGRAM, dir_ / "launcher" / "tarvik-game");
  services_.launcher_folder = dir_ / "launcher";

  std::string log = launch_and_read_log();
  EXPECT_THAT(log, StartsWith("Tarvik JVM diagnostics for this run. Credentials are redacted.\n"));
  EXPECT_THAT(log, HasSubstr("[stdout] <log4j:Event logger=\"net.minecraft.client.Minecraft\""));
  EXPECT_THAT(log, HasSubstr("[stdout] arg Steve\n[stdout] arg @kept\n[stdout] arg --accessToken\n[stdout] arg [REDACTED]\n"));
  EXPECT_THAT(log, HasSubstr("[stdout] cmdline-has-last-arg=false\n"));
  EXPECT_THAT(log, HasSubstr("[stderr] red accessToken: [REDACTED]"));  // colour codes gone
  EXPECT_THAT(log, Not(HasSubstr(kToken)));
  EXPECT_THAT(log, Not(HasSubstr("Picked up JAVA_TOOL_OPTIONS")));
}

TEST_F(LaunchThroughHost, JavaLauncherReadsTheSamePipeWithoutTheHost) {
  services_.launcher_folder = dir_ / "no-host-here";
  std::string log = launch_and_read_log();
  EXPECT_THAT(log, HasSubstr("[stdout] arg @kept\n[stdout] arg --accessToken\n[stdout] arg [REDACTED]\n"));
  EXPECT_THAT(log, HasSubstr("[stdout] cmdline-has-last-arg=false\n"));
  EXPECT_THAT(log, Not(HasSubstr(kToken)));
}

TEST(ArgumentFileRoundTrip, WrittenWordsReadBackUnchanged) {
  const std::vector<std::string> words = {
      "plain", "", "C:\\Program Files\\x", "say \"hi\"", "'single'", "#not a comment", "tab\there",
      "trailing\\", "\xF0\x9F\x8E\xAE \xC3\xA9", "a\u00A0b", "cr\rinside"};
  std::string text;
  for (const auto& w : words) text += quote_argument_file_word(w) + "\n";
  auto parsed = game_host::parse_argument_file_text(text);
  ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(parsed));
  EXPECT_EQ(std::get<std::vector<std::string>>(parsed), words);
}

}  // namespace
}  // namespace tarvik::testing
