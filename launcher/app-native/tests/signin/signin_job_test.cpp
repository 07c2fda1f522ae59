// The sign-in window job: which line of the window's output is its answer, and how a
// program that is missing, a link or too talkative ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "jobs/signin_job.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::app::test {
namespace {

TEST(SignInJob, the_first_line_of_callback_and_a_blank_carries_the_address) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"callback   https://a.example/r?code=1  \n", "https://a.example/r?code=1"},
      {"callbackX https://no\ncallback https://yes\n", "https://yes"},
      {"callback\ncallback https://yes", "https://yes"},
      {"callback https://first\ncallback https://second\n", "https://first"},
      {"\xff\xfe\x80 noise\ncallback https://after-bad-bytes\n", "https://after-bad-bytes"},
      {"callback https://crlf\r\n", "https://crlf"},
      {" callback https://indented\n", std::nullopt},
      {"CALLBACK https://upper\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [output, address] : cases) EXPECT_EQ(read_callback_line(output), address) << output;
}

class SignInProgram : public ::testing::Test {
 protected:
  // A stand-in for the sign-in window: a shell script with the given body.
  std::filesystem::path program(std::string_view body) {
    const auto path = dir / "tarvik-signin";
    tarvik::testing::write_file(path, "#!/bin/sh\n" + std::string(body) + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }
  static std::variant<std::string, std::int32_t> result(const SignInOutcome& o) { return o.result; }

  tarvik::testing::TempDir dir;
};

TEST_F(SignInProgram, the_address_counts_whatever_the_exit_code_and_no_line_gives_the_code) {
  using R = std::variant<std::string, std::int32_t>;
  const std::pair<std::string, R> cases[] = {
      {"echo 'callback https://r.example/x'; exit 4", R(std::string("https://r.example/x"))},
      {"echo \"got $1\"; exit 3", R(std::int32_t{3})},
      {"exit 2", R(std::int32_t{2})},
      {"exit 0", R(std::int32_t{0})},
      {"printf 'callback %s\\n' \"$1\"", R(std::string("https://login.example/a?b=c d"))},
  };
  for (const auto& [body, expected] : cases)
    EXPECT_EQ(result(run_sign_in_helper(program(body), "https://login.example/a?b=c d")), expected) << body;
}

TEST_F(SignInProgram, a_missing_program_a_link_or_a_folder_gives_code_four) {
  using R = std::variant<std::string, std::int32_t>;
  EXPECT_EQ(result(run_sign_in_helper(dir / "missing", "https://a")), R(std::int32_t{4}));
  const auto real = program("echo 'callback https://through-link'");
  std::filesystem::create_symlink(real, dir / "link");
  EXPECT_EQ(result(run_sign_in_helper(dir / "link", "https://a")), R(std::int32_t{4}));
  std::filesystem::create_directory(dir / "folder");
  EXPECT_EQ(result(run_sign_in_helper(dir / "folder", "https://a")), R(std::int32_t{4}));
}

TEST_F(SignInProgram, output_past_64_kib_is_dropped_but_the_program_is_still_waited_for) {
  using R = std::variant<std::string, std::int32_t>;
  // 100 KiB of noise, then the line: it lies past the kept part, so the exit code answers.
  const auto path = program(
      "i=0; while [ $i -lt 1600 ]; do printf '%063d\\n' 0; i=$((i+1)); done; echo 'callback https://late'; exit 5");
  EXPECT_EQ(result(run_sign_in_helper(path, "https://a")), R(std::int32_t{5}));
  const auto early = program("echo 'callback https://early'; head -c 102400 /dev/zero; exit 5");
  EXPECT_EQ(result(run_sign_in_helper(early, "https://a")), R(std::string("https://early")));
}

}  // namespace
}  // namespace tarvik::app::test
