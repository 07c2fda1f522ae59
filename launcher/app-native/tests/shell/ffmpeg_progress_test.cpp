// The clip cut's progress from the encoder's progress lines.
#include "shell/ffmpeg_progress.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace tarvik::app {
namespace {

TEST(FfmpegProgress, LinesToThousandthsOfTheCut) {
  const struct {
    const char* line;
    double start, end;
    std::optional<std::uint32_t> progress;
  } cases[] = {
      {"out_time_us=5000000", 10, 20, 500},  {"out_time_ms=5000000", 10, 20, 500},
      {"out_time_us= 2500000 \r", 10, 20, 250}, {"out_time_us=500", 7, 7, 500},  // a zero cut counts 0.001 s
      {"out_time_us=99000000", 10, 20, 999}, {"out_time_us=-5", 10, 20, 0},
      {"out_time_us=x", 10, 20, std::nullopt}, {"out_time_us=", 10, 20, std::nullopt},
      {"out_time=00:00:05.000000", 10, 20, std::nullopt}, {"frame=120", 10, 20, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(progress_of_line(c.line, c.start, c.end), c.progress) << c.line;
}

TEST(FfmpegProgress, ReadsThePipeUntilItClosesAndKeepsTheLastValue) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string text = "frame=1\nout_time_us=1000000\n";
  text += std::string(9000, 'x') + "\n";  // a line longer than one read
  text += "out_time_ms=3000000\nout_time_us=x\nprogress=end";
  ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fds[1]);
  std::atomic<std::uint32_t> progress{0};
  read_ffmpeg_progress(UniqueFd(fds[0]), 0, 10, progress);
  EXPECT_EQ(progress.load(), 300u);
}

}  // namespace
}  // namespace tarvik::app
