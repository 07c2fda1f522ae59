// The request and answer files through which a running game takes a change, timed on a fake clock.
#include "tarvik/backend/content/live_change.h"

#include <gtest/gtest.h>

#include "launch_fixture.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;

// The single request file of the live folder, or an empty path.
fs::path request_file(const fs::path& live) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(live, ec))
    if (e.path().filename().string().starts_with("req-")) return e.path();
  return {};
}

TEST(LiveChange, AnswerWithinEightSecondsIsTakenLaterNot) {
  struct Case {
    std::chrono::milliseconds answer_at;  // zero: nobody answers
    bool taken;
  } cases[] = {{std::chrono::milliseconds(7900), true}, {std::chrono::milliseconds(0), false}};
  for (const auto& c : cases) {
    testing::TempDir dir;
    const fs::path live = dir.path() / "tarvik" / "live";
    testing::SteppedClock clock;
    ScopedDefaultClock scoped(clock);
    const auto start = clock.monotonic_now();
    fs::path seen_request;
    clock.set_on_sleep([&] {
      if (seen_request.empty()) seen_request = request_file(live);
      if (c.answer_at.count() == 0 || clock.monotonic_now() - start < c.answer_at) return;
      const std::string id = seen_request.stem().string().substr(4);
      if (!fs::exists(live / ("done-" + id + ".json"))) testing::write_file(live / ("done-" + id + ".json"), "{}");
    });
    auto answer = content::record_live_change(dir.path(), Json{{"type", "mod-check"}, {"file", "a.jar"}, {"id", "old"}});
    ASSERT_FALSE(seen_request.empty());
    EXPECT_NE(seen_request.stem().string(), "req-old");
    if (c.taken) {
      ASSERT_TRUE(answer.ok()) << answer.error().message;
      EXPECT_EQ(*answer, Json::object());
      const Json request = Json::parse(testing::read_file(seen_request));
      EXPECT_EQ(request["file"], "a.jar");
      EXPECT_EQ(request["id"].get<std::string>().size(), 32u);
    } else {
      ASSERT_FALSE(answer.ok());
      EXPECT_EQ(answer.error().status, 504);
      EXPECT_EQ(answer.error().message, "The game didn't answer. If it is closing, try again in a moment.");
      EXPECT_EQ(clock.monotonic_now() - start, std::chrono::seconds(8));
      EXPECT_FALSE(fs::exists(seen_request));
    }
  }
}

}  // namespace
}  // namespace tarvik
