#include "tarvik/backend/launch/launch_command.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tarvik/backend/game/options/pre_start.h"
#include "tarvik/backend/launch/game_host_lookup.h"
#include "tarvik/random.h"
#include "tarvik/sign_in_settings.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/text.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const std::string kToken = "eyToken-0123456789-abcdefghij";  // 29 bytes
const std::string kBackendToken = "backend-secret-0123456789";
const std::string kPlayerId = "0c0ffee0-1111-4222-8333-444455556666";

// Records what it was started with in its working folder, prints its game arguments (the
// token among them) and a line on standard error. With GRANDCHILD set it leaves a sleeping
// process in its group and waits for it.
constexpr const char* kFakeProgram = R"(#!/bin/sh
printf '%s\0' "$@" > argv.bin
env > env.txt
pwd > cwd.txt
for a in "$@"; do
  case "$a" in @/dev/fd/*) cat "${a#@}" > game-args.txt; cat game-args.txt;; esac
done
echo "accessToken: visible-$1" >&2
if [ -n "$GRANDCHILD" ]; then sleep 1000 & echo "grandchild $!"; wait; fi
if [ -n "$LINGER" ]; then exec sleep 1000; fi
)";

std::vector<std::string> split_nul(const std::string& s) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = s.find('\0', from)) != std::string::npos; from = at + 1) out.push_back(s.substr(from, at - from));
  return out;
}

void write_program(const fs::path& p) {
  testing::write_file(p, kFakeProgram);
  fs::permissions(p, fs::perms::owner_all);
}

class LaunchCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    write_program(root_ / "launcher" / "tarvik-game");
    write_program(root_ / "runtime" / "bin" / "java");
    testing::write_file(root_ / "runtime" / "lib" / "server" / "libjvm.so", "");
    fs::create_directories(profile_);
    services_.launcher_folder = root_ / "launcher";
    services_.environment = {"PATH=/usr/bin:/bin", "KEEP=1", "TARVIK_BACKEND_TOKEN=" + kBackendToken,
                             "JAVA_TOOL_OPTIONS=-javaagent:x.jar", "CLASSPATH=/evil", "_JAVA_OPTIONS=-Dx"};
    services_.registry = &registry_;
    services_.begin_live_log_run = [this](const fs::path& p) { live_runs_.push_back(p); };
    services_.capture_game_output = [this](const fs::path&, bool err, const std::string& line) {
      std::lock_guard l(live_mu_);
      live_lines_.push_back((err ? "E " : "O ") + line);
    };
  }

  PreparedLaunch plan() {
    PreparedLaunch p;
    p.profile_folder = profile_;
    p.java_executable = root_ / "runtime" / "bin" / "java";
    p.java_major_version = 17;
    p.jvm_options = {"-Xmx2G", "-Dpath=C:\\Games \"x\"", "-Dname=${auth_player_name}"};
    p.main_class = "net.Main";
    p.game_arguments = {"--username", "${auth_player_name}", "--accessToken", "${auth_access_token}",
                        "--userType", "${user_type}", "@not-expanded", kBackendToken};
    fs::create_directories(root_ / ("run" + std::to_string(++runs_)));
    p.run_folder = RunFolder(root_ / ("run" + std::to_string(runs_)));
    return p;
  }

  Result<GameRun> launch(PreparedLaunch p, bool offline = false) {
    return write_launch_command(std::move(p), "Steve", kPlayerId, SecretBuffer(offline ? "0" : kToken), offline,
                                services_);
  }

  static void wait_output(GameRun& run) {
    for (auto& r : run.output_receivers) r.wait();
  }

  testing::TempDir root_;
  fs::path profile_ = root_ / "profile";
  NativeProcessRegistry registry_;
  LaunchServices services_;
  std::vector<fs::path> live_runs_;
  std::mutex live_mu_;
  std::vector<std::string> live_lines_;
  int runs_ = 0;
};

TEST_F(LaunchCommand, HostGetsArgumentFileAndPipeNeverTheToken) {
  auto run = launch(plan());
  ASSERT_TRUE(run.ok()) << run.error().message;
  wait_output(*run);
  ASSERT_TRUE(wait_native_process(*run->process).ok());

  const fs::path args_file = run->run_folder.path() / "jvm-args.txt";
  auto argv = split_nul(testing::read_file(profile_ / "argv.bin"));
  EXPECT_THAT(argv, ElementsAre("--jvm", (root_ / "runtime" / "lib" / "server" / "libjvm.so").string(),
                                "@" + args_file.string(), "net.Main", "@/dev/fd/3"));
  EXPECT_EQ(testing::read_file(args_file),
            "\"-Xmx2G\"\n\"-Dpath=C:\\\\Games \\\"x\\\"\"\n\"-Dname=Steve\"\n\"-Dtarvik.account=" + kPlayerId +
                "\"\n\"-Dtarvik.offlineAccount=false\"\n");
  EXPECT_EQ(testing::read_file(profile_ / "game-args.txt"),
            "\"--username\"\n\"Steve\"\n\"--accessToken\"\n\"" + kToken +
                "\"\n\"--userType\"\n\"msa\"\n\"@not-expanded\"\n\"" + kBackendToken + "\"\n");

  // The child's environment: cleaned, nothing added.
  auto env = split(testing::read_file(profile_ / "env.txt"), '\n');
  EXPECT_THAT(env, Contains("KEEP=1"));
  for (const char* gone : {"TARVIK_BACKEND_TOKEN", "JAVA_TOOL_OPTIONS", "CLASSPATH", "_JAVA_OPTIONS"})
    for (const auto& e : env) EXPECT_FALSE(starts_with(e, std::string(gone) + "=")) << e;
  EXPECT_EQ(testing::read_file(profile_ / "cwd.txt"), profile_.string() + "\n");

  // The run log: header first, both streams, every secret redacted.
  std::string log = testing::read_file(run->run_log_path);
  EXPECT_THAT(log, StartsWith("Tarvik JVM diagnostics for this run. Credentials are redacted.\n"));
  EXPECT_THAT(log, HasSubstr("[stdout] \"[REDACTED]\"\n"));
  EXPECT_THAT(log, HasSubstr("[stderr] accessToken: [REDACTED]\n"));
  EXPECT_THAT(log, Not(HasSubstr(kToken)));
  EXPECT_THAT(log, Not(HasSubstr(kBackendToken)));
  EXPECT_EQ(run->run_log_path.parent_path(), profile_ / "logs");
  EXPECT_TRUE(starts_with(run->run_log_path.filename().string(), "tarvik-run-"));
  EXPECT_THAT(live_runs_, ElementsAre(profile_));
  std::lock_guard l(live_mu_);
  EXPECT_THAT(live_lines_, Contains("O \"Steve\""));
  EXPECT_THAT(live_lines_, Contains("E accessToken: [REDACTED]"));
}

TEST_F(LaunchCommand, OfflinePlayerAndLegacyType) {
  auto run = launch(plan(), /*offline=*/true);
  ASSERT_TRUE(run.ok()) << run.error().message;
  wait_output(*run);
  EXPECT_THAT(testing::read_file(run->run_folder.path() / "jvm-args.txt"), HasSubstr("\"-Dtarvik.offlineAccount=true\"\n"));
  EXPECT_THAT(testing::read_file(profile_ / "game-args.txt"), HasSubstr("\"--accessToken\"\n\"0\"\n\"--userType\"\n\"legacy\"\n"));
}

TEST_F(LaunchCommand, RefusedOptionsStartNothing) {
  const std::vector<std::vector<std::string>> refused = {
      {"-Dt=${auth_access_token}"}, {"-Dt=${auth_session}"}, {"-Dt=" + kToken}, {"-Dt=" + kBackendToken},
      {"-Da=b\nc"}, {"-Dx=${nope}"}, {"-Dx=${open"},
  };
  for (const auto& options : refused) {
    auto p = plan();
    p.jvm_options = options;
    fs::path run_folder = p.run_folder.path();
    auto run = launch(std::move(p));
    ASSERT_FALSE(run.ok()) << options[0];
    EXPECT_EQ(run.error().status, 422);
    EXPECT_EQ(run.error().message, "Game metadata, profile options, or local files are invalid.");
    EXPECT_FALSE(fs::exists(run_folder)) << "the run folder goes with the failed plan";
  }
  auto p = plan();
  p.game_arguments = {"two\nlines"};
  EXPECT_EQ(launch(std::move(p)).error().status, 422);
  EXPECT_FALSE(fs::exists(profile_ / "argv.bin"));
  EXPECT_EQ(registry_.size_for_tests(), 0u);
}

TEST_F(LaunchCommand, EndingTheRunEndsTheWholeGroup) {
  services_.environment.push_back("GRANDCHILD=1");
  auto run = launch(plan());
  ASSERT_TRUE(run.ok()) << run.error().message;
  EXPECT_EQ(registry_.size_for_tests(), 1u);
  // The readers end only once every holder of the pipes is gone, the grandchild included.
  terminate_native_process(registry_, *run->process, run->registry_id);
  wait_output(*run);
  EXPECT_EQ(registry_.size_for_tests(), 0u);
  EXPECT_EQ(try_wait_native_process(*run->process).value(), std::optional<int>(128 + 9));

  // Dropping a run whose game still runs ends it the same way.
  auto second = launch(plan());
  ASSERT_TRUE(second.ok());
  EXPECT_NE(second->registry_id, run->registry_id);
  auto receivers = std::move(second->output_receivers);
  fs::path second_folder = second->run_folder.path();
  { GameRun dropped = std::move(*second); }
  for (auto& r : receivers) r.wait();
  EXPECT_FALSE(fs::exists(second_folder));
}

TEST_F(LaunchCommand, GameEndsWithTheLaunchThread) {
  services_.environment.push_back("LINGER=1");
  std::optional<GameRun> run;
  std::thread([&] {
    auto r = launch(plan());
    ASSERT_TRUE(r.ok()) << r.error().message;
    run.emplace(std::move(*r));
  }).join();
  ASSERT_TRUE(run);
  EXPECT_EQ(wait_native_process(*run->process).value(), 128 + 9);
}

TEST_F(LaunchCommand, WithoutTheHostJavaIsStartedItself) {
  fs::remove(root_ / "runtime" / "lib" / "server" / "libjvm.so");
  fs::create_directory(root_ / "runtime" / "lib" / "server" / "libjvm.so");  // a folder does not count
  auto run = launch(plan());
  ASSERT_TRUE(run.ok()) << run.error().message;
  wait_output(*run);
  auto args_at = "@" + (run->run_folder.path() / "jvm-args.txt").string();
  EXPECT_THAT(split_nul(testing::read_file(profile_ / "argv.bin")), ElementsAre(args_at, "@/dev/fd/3"));
  EXPECT_THAT(testing::read_file(profile_ / "game-args.txt"), StartsWith("\"net.Main\"\n\"--username\"\n"));

  // Java 8 reads no argument files.
  auto p = plan();
  p.java_major_version = 8;
  p.jvm_options = {"-Xmx1G"};
  p.game_arguments = {"--username", "${auth_player_name}"};
  auto old = launch(std::move(p));
  ASSERT_TRUE(old.ok()) << old.error().message;
  wait_output(*old);
  EXPECT_THAT(split_nul(testing::read_file(profile_ / "argv.bin")),
              ElementsAre("-Xmx1G", "-Dtarvik.account=" + kPlayerId, "-Dtarvik.offlineAccount=false", "net.Main",
                          "--username", "Steve"));
  EXPECT_TRUE(fs::exists(old->run_folder.path() / "jvm-args.txt"));
}

TEST_F(LaunchCommand, LongProfilePathRunsInTheRunFolder) {
  std::string base = (root_ / "p").string();
  fs::path exactly_200 = base + std::string(200 - base.size(), 'x');
  ASSERT_EQ(exactly_200.string().size(), 200u);
  for (auto [folder, expect_profile] : {std::pair{exactly_200, false}, std::pair{fs::path(exactly_200.string().substr(0, 199)), true}}) {
    fs::create_directories(folder);
    profile_ = folder;
    auto run = launch(plan());
    ASSERT_TRUE(run.ok()) << run.error().message;
    wait_output(*run);
    fs::path cwd = expect_profile ? folder : run->run_folder.path();
    EXPECT_EQ(testing::read_file(cwd / "cwd.txt"), cwd.string() + "\n");
  }
}

TEST_F(LaunchCommand, StartFailuresKeepTheirMessages) {
  registry_.close_and_end_all();
  auto closed = launch(plan());
  ASSERT_FALSE(closed.ok());
  EXPECT_EQ(closed.error().status, 503);

  NativeProcessRegistry fresh;
  services_.registry = &fresh;
  fs::remove_all(profile_);
  fs::create_directory_symlink(root_.path(), profile_);  // a link where the profile folder belongs
  auto linked = launch(plan());
  ASSERT_FALSE(linked.ok());
  EXPECT_EQ(linked.error().status, 500);
  EXPECT_THAT(linked.error().message, StartsWith("Tarvik could not create the protected game diagnostic log."));
}

TEST(PlaceholderExpansion, Cases) {
  const PlaceholderMap map = {{"a", "1"}, {"b", "${a}"}, {"", "empty"}};
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"x${a}y${a}", "x1y1"}, {"${b}", "${a}"}, {"$a } {", "$a } {"}, {"${}", "empty"},
      {"${a", std::nullopt},  {"${zz}", std::nullopt},
  };
  for (const auto& [in, out] : cases) {
    auto r = expand_placeholders(in, map);
    if (out) {
      ASSERT_TRUE(r.ok()) << in;
      EXPECT_EQ(*r, *out);
    } else {
      ASSERT_FALSE(r.ok()) << in;
      EXPECT_EQ(r.error().status, 422);
    }
  }
  EXPECT_FALSE(expand_placeholders("${}", {}).ok());
}

TEST(LaunchHelpers, Utf8ArgumentDigestAndOptionLines) {
  EXPECT_TRUE(check_utf8_argument("/tmp/\xC3\xA9/jvm-args.txt").ok());
  EXPECT_FALSE(check_utf8_argument("bad\xFF").ok());
  EXPECT_FALSE(check_utf8_argument("tab\there").ok());
  EXPECT_FALSE(check_utf8_argument("c1 \xC2\x85").ok());

  auto md5 = md5_digest("OfflinePlayer:Steve");
  EXPECT_EQ(to_hex(md5.data(), md5.size()), "5627dd98e6bebc21f8a8e92344183641");

  OptionLineIterator it("maxFps:120\r\nfov:0\nmaxFpsX:1", {{"maxFps:", "260"}, {"enableVsync:", "false"}});
  std::vector<std::string> lines;
  while (auto line = rewrite_option_lines(it)) lines.push_back(*line);
  EXPECT_THAT(lines, ElementsAre("maxFps:260", "fov:0", "maxFpsX:1"));
  EXPECT_THAT(it.used(), ElementsAre(true, false));
}

TEST(GameHostLookup, BothFilesMustBeRegularFiles) {
  testing::TempDir dir;
  const fs::path java = dir / "jdk" / "bin" / "java";
  const fs::path libjvm = dir / "jdk" / "lib" / "server" / "libjvm.so";
  testing::write_file(dir / "launcher" / "tarvik-game", "");
  testing::write_file(libjvm, "");
  auto found = find_game_host(dir / "launcher", java);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->host, dir / "launcher" / "tarvik-game");
  EXPECT_EQ(found->libjvm, libjvm);

  EXPECT_FALSE(find_game_host(std::nullopt, java));
  EXPECT_FALSE(find_game_host(dir / "elsewhere", java));
  // A link to a regular file counts; a dangling link does not.
  fs::create_symlink(dir / "launcher" / "tarvik-game", dir / "tarvik-game");
  EXPECT_TRUE(find_game_host(dir.path(), java));
  fs::remove(libjvm);
  fs::create_symlink(dir / "missing.so", libjvm);
  EXPECT_FALSE(find_game_host(dir / "launcher", java));
}

// The last adjustments run before the start, then the player's identity reaches the game: the
// offline name's fixed UUID and token "0", or the account's values and the sign-in client id.
TEST_F(LaunchCommand, PreStartHandsTheIdentityOver) {
  for (bool offline : {true, false}) {
    auto p = plan();
    p.plan.profile_folder = profile_;
    p.plan.game_version = "1.21.4";
    p.game_arguments = {"--uuid", "${auth_uuid}", "--accessToken", "${auth_access_token}", "--clientId", "${clientid}"};
    p.placeholders["clientid"] = "";  // as the preparation leaves it
    PlayerIdentity who = offline ? PlayerIdentity{OfflinePlayer{"Steve"}}
                                 : PlayerIdentity{SignedInPlayer{"Alex", kPlayerId, SecretBuffer(kToken)}};
    ::testing::internal::CaptureStderr();
    auto run = apply_pre_start_adjustments(std::move(p), std::move(who), services_);
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(run.ok()) << run.error().message;
    wait_output(*run);
    ASSERT_TRUE(wait_native_process(*run->process).ok());
    const std::string uuid = offline ? "5627dd98e6be3c21b8a8e92344183641" : kPlayerId;
    const std::string token = offline ? "0" : kToken;
    const std::string client = offline ? "" : std::string(kMicrosoftClientId);
    EXPECT_EQ(testing::read_file(profile_ / "game-args.txt"), "\"--uuid\"\n\"" + uuid + "\"\n\"--accessToken\"\n\"" + token +
                                                                  "\"\n\"--clientId\"\n\"" + client + "\"\n");
    EXPECT_EQ(testing::read_file(profile_ / "tarvik-fps-uncapped.done"), "1");
  }
}

}  // namespace
}  // namespace tarvik
