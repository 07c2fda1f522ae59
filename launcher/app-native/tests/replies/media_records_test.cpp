#include "replies/media_records.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <stdexcept>

#include "replies_test_support.h"
#include "tarvik/base64.h"

namespace tarvik::app {
namespace {

using testing::ReplyReaderTest;

using testing::parse;

constexpr std::int64_t kNow = 1'800'000'000;

class MediaRecords : public ReplyReaderTest {
 protected:
  MediaRecords() { clock.set_wall(std::chrono::system_clock::time_point(std::chrono::seconds(kNow))); }
  std::string label_for(Json entry) { return read_log_file_entry(entry, clock)->label; }
  FakeClock clock;
};

TEST_F(MediaRecords, log_file_ages) {
  struct Case {
    std::int64_t seconds_ago;
    const char* label;
  } cases[] = {
      {89, "latest.log · just now"},          {90, "latest.log · 1 min ago"},   {3599, "latest.log · 59 min ago"},
      {3600, "latest.log · 1 h ago"},         {86399, "latest.log · 23 h ago"}, {86400, "latest.log · 1 day ago"},
      {2 * 86400, "latest.log · 2 days ago"}, {-50, "latest.log · just now"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(label_for(Json{{"kind", "log"}, {"name", "latest.log"}, {"modified", kNow - c.seconds_ago}}), c.label)
        << c.seconds_ago;
  EXPECT_EQ(label_for(Json{{"kind", "log"}, {"name", "old.log"}}),
            "old.log · " + std::to_string(kNow / 86400) + " days ago");
}

TEST_F(MediaRecords, only_the_exact_crash_kind_is_a_crash_report) {
  EXPECT_EQ(label_for(Json{{"kind", "crash"}, {"name", "c.txt"}, {"modified", kNow}}), "Crash report · just now");
  EXPECT_EQ(label_for(Json{{"kind", "Crash"}, {"name", "c.txt"}, {"modified", kNow}}), "c.txt · just now");
  Json list = parse(R"([{"kind": "log"}, {"name": "x"}, {"kind": "log", "name": "y"}])");
  EXPECT_EQ(read_log_files(&list, clock).size(), 1u);

  use_german(R"({"just now": "gerade eben", "{n} day ago|{n} days ago": ["vor {n} Tag", "vor {n} Tagen"]})");
  EXPECT_EQ(label_for(Json{{"kind", "log"}, {"name", "a"}, {"modified", kNow}}), "a · gerade eben");
  EXPECT_EQ(label_for(Json{{"kind", "log"}, {"name", "a"}, {"modified", kNow - 3 * 86400}}), "a · vor 3 Tagen");
}

TEST_F(MediaRecords, log_lines_match_level_words_exactly) {
  Json lines = parse(R"([{"level": "error", "text": "e"}, {"level": "warn"}, {"level": "WARN"}, {"level": "debug"},
                         {"level": "trace"}, {"level": 2}, 7])");
  std::vector<LogLevel> levels;
  for (const LogLine& line : read_log_lines(&lines)) levels.push_back(line.level);
  EXPECT_EQ(levels, (std::vector<LogLevel>{LogLevel::Error, LogLevel::Warn, LogLevel::Info, LogLevel::Debug,
                                           LogLevel::Info, LogLevel::Info, LogLevel::Info}));
}

TEST_F(MediaRecords, screenshots_and_media) {
  Json shots = parse(R"([{"file": "a.png"}, {"file": "b.png", "path": "/s/b.png"}])");
  auto list = read_screenshot_entries(&shots);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].taken_at, 0u);

  Json media = parse(R"([{"profile": "p", "file": "a", "modified": -5}, {"profile": "p", "file": "b", "modified": 1.5},
                         {"profile": "p", "file": "c", "modified": 9223372036854775808, "profileName": ""},
                         {"file": "d"}])");
  auto items = read_media_entries(&media);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].modified, -5);
  EXPECT_EQ(items[0].profile_name, "Profile");
  EXPECT_EQ(items[1].modified, 0);
  EXPECT_EQ(items[2].modified, 0);
  EXPECT_EQ(items[2].profile_name, "");
}

Json texture(const char* id, int w, int h) {
  QImage image(w, h, QImage::Format_RGBA8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixelColor(x, y, QColor(x, y, 7, 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return Json{{"cat", "block"}, {"id", id}, {"png", base64_encode(std::string_view(bytes.constData(), bytes.size()))}};
}

TEST_F(MediaRecords, textures_keep_their_top_square_within_64_pixels) {
  Json items = Json::array({texture("oak_log", 16, 48), texture("big", 128, 128), texture("flat", 16, 8),
                            texture("one", 1, 1), Json{{"cat", "block"}, {"id", "x"}, {"png", "not base64"}},
                            Json{{"cat", "block"}, {"id", "y"}, {"png", base64_encode("not a png")}}});
  auto list = read_picture_entries(&items);
  ASSERT_EQ(list.size(), 2u);
  const TexturePicture& oak = list[0];
  EXPECT_EQ(oak.key, "block/oak_log");
  EXPECT_EQ(oak.label, "oak log");
  EXPECT_EQ(oak.side, 16u);
  ASSERT_EQ(oak.pixels.size(), 16u * 16 * 4);
  // The last pixel of the square is (15, 15): row 15 of the strip, not a later frame.
  EXPECT_EQ((std::vector<std::uint8_t>(oak.pixels.end() - 4, oak.pixels.end())),
            (std::vector<std::uint8_t>{15, 15, 7, 255}));
  EXPECT_EQ(oak.picture.width, 16);
  EXPECT_EQ(list[1].side, 1u);
}

TEST_F(MediaRecords, picture_threads_are_joined_in_order_past_failures) {
  std::vector<std::future<std::optional<int>>> threads;
  threads.push_back(std::async(std::launch::async, [] { return std::optional<int>(1); }));
  threads.push_back(std::async(std::launch::async, []() -> std::optional<int> { throw std::runtime_error("bad"); }));
  threads.push_back(std::async(std::launch::async, [] { return std::optional<int>(); }));
  threads.push_back(std::async(std::launch::async, [] { return std::optional<int>(4); }));
  EXPECT_EQ(join_picture_threads(std::move(threads)), (std::vector<int>{1, 4}));
}

}  // namespace
}  // namespace tarvik::app
