#include "pictures/picture_downloads.h"

#include "app/messages.h"
#include "jobs/picture_jobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "picture_test_support.h"
#include "tarvik/testing/fixture_server.h"

namespace tarvik::app {
namespace {

using testing::FixtureResponse;
using testing::FixtureServer;
using namespace std::chrono_literals;

const std::string kHost = "cdn.modrinth.test";

std::string url(const std::string& path) { return "https://" + kHost + path; }

TEST(DownloadCapped, CapsTheBodyAndGivesNothingForEveryFailure) {
  FixtureServer fx;
  fx.serve("/exact", std::string(kMaxPictureBytes, 'a'));
  fx.serve("/over", std::string(kMaxPictureBytes + 500, 'b'));
  fx.serve("/empty", "");
  fx.on("/missing", [](const auto&) { return FixtureResponse::with_status(404, "gone"); });
  fx.on("/broken", [](const auto&) { return FixtureResponse::with_status(500, "oops"); });
  fx.on("/stall", [](const auto&) {
    auto r = FixtureResponse::ok(std::string(100, 'c'));
    r.stall_after_bytes = 10;
    return r;
  });
  fx.on("/moved", [](const auto&) { return FixtureResponse::redirect(302, "https://" + kHost + "/empty"); });
  fx.on("/downgraded", [](const auto&) { return FixtureResponse::redirect(302, "http://" + kHost + "/empty"); });
  testing::ScopedConnectionRoute route(fx.route());

  EXPECT_EQ(download_capped(url("/exact"))->size(), kMaxPictureBytes);
  EXPECT_TRUE(download_capped(url("/moved")));
  EXPECT_FALSE(download_capped(url("/downgraded")));
  EXPECT_EQ(download_capped(url("/over"))->size(), kPictureBodyCap);
  const auto empty = download_capped(url("/empty"));
  ASSERT_TRUE(empty);  // an empty result, not no result
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(download_capped(url("/missing")));
  EXPECT_FALSE(download_capped(url("/broken")));
  EXPECT_FALSE(download_capped("http://" + kHost + "/exact"));
  EXPECT_FALSE(download_capped("not an address"));
  EXPECT_FALSE(download_capped(url("/stall"), 300ms));
  fx.release_stalled();
  // The user agent goes with the request.
  const auto seen = fx.requests("/exact");
  ASSERT_FALSE(seen.empty());
  auto agent = seen[0].headers.find("User-Agent");
  ASSERT_NE(agent, seen[0].headers.end());
  EXPECT_NE(agent->second.find("tarvik/"), std::string::npos);
}

TEST(DownloadPicturesBatch, FetchesEveryEntryAtMostTwentyFourAtOnceInInputOrder) {
  FixtureServer::Options options;
  options.threads = 40;
  FixtureServer fx(options);
  std::mutex mu;
  std::condition_variable cv;
  int running = 0, most = 0, started = 0;
  fx.on("/pic", [&](const testing::FixtureRequest& r) {
    std::unique_lock lock(mu);
    most = std::max(most, ++running);
    ++started;
    cv.notify_all();
    // Each answer waits until 24 run at once or every request has come, so the batch's
    // own limit is what bounds the count.
    cv.wait_for(lock, 5s, [&] { return running >= 24 || started == 30; });
    --running;
    cv.notify_all();
    if (r.query == "i=3") return FixtureResponse::with_status(404);
    if (r.query == "i=5") return FixtureResponse::ok(std::string(kPictureBodyCap, 'z'));
    return FixtureResponse::ok("body" + r.query);
  });
  testing::ScopedConnectionRoute route(fx.route());
  std::vector<PictureFetch> fetches;
  for (int i = 0; i < 30; ++i) fetches.push_back({url("/pic?i=" + std::to_string(i)), i == 7 ? "k6" : "k" + std::to_string(i)});
  const auto got = download_pictures_batch(fetches);
  EXPECT_EQ(fx.count("/pic"), 30);
  EXPECT_LE(most, 24);
  ASSERT_EQ(got.size(), 28u);  // 404 and the over-long body are dropped
  std::vector<std::string> keys;
  for (const auto& g : got) keys.push_back(g.key);
  EXPECT_EQ(keys[3], "k4");
  EXPECT_EQ(keys[4], "k6");
  EXPECT_EQ(keys[5], "k6");  // equal keys both stay
  EXPECT_EQ(got[5].bytes, "bodyi=7");
  EXPECT_EQ(got.back().key, "k29");
  EXPECT_TRUE(download_pictures_batch({}).empty());
}

TEST(LoadPictureBatch, ScalesDownToTheLimitOneEntryPerKey) {
  FixtureServer fx;
  fx.serve("/wide.jpg", test::solid_picture(2560, 1440, Qt::darkCyan, "JPEG"));
  fx.serve("/exact.png", test::solid_picture(1280, 10, Qt::red));
  fx.serve("/bad", "not a picture");
  testing::ScopedConnectionRoute route(fx.route());
  const auto out = load_picture_batch({url("/wide.jpg"), url("/exact.png"), url("/bad"), url("/none"), url("/wide.jpg")},
                                      1280);
  ASSERT_EQ(out.size(), 5u);
  ASSERT_TRUE(out[0].picture);
  EXPECT_EQ(out[0].picture->width, 1280);
  EXPECT_EQ(out[0].picture->height, 720);
  ASSERT_TRUE(out[1].picture);
  EXPECT_EQ(out[1].picture->width, 1280);
  EXPECT_EQ(out[1].picture->height, 10);
  EXPECT_FALSE(out[2].picture);
  EXPECT_FALSE(out[3].picture);
  ASSERT_TRUE(out[4].picture);
  EXPECT_EQ(out[4].key, url("/wide.jpg"));
  EXPECT_TRUE(load_picture_batch({}, 900).empty());
}

TEST(PictureJobs, RunOnTheBlockingPoolAndAnswerWithThePagesMessage) {
  FixtureServer fx;
  fx.serve("/icon.png", test::solid_picture(4, 4, Qt::red));
  testing::ScopedConnectionRoute route(fx.route());
  const auto icons = fetch_pictures_task({{"p1", url("/icon.png")}, {"p2", url("/gone")}}, [](auto got) {
    return ui::Message(AppMsg::SetProfileCloudLink, std::move(got));
  });
  ASSERT_EQ(icons.kind(), ui::Task::Kind::Blocking);
  const auto m = (*icons.job())();
  const auto* got = m.get<std::vector<FetchedPicture>>();
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), 1u);
  EXPECT_EQ(got->front().key, "p1");

  const auto batch = picture_batch_task({url("/icon.png")}, 900, [](auto got) {
    return ui::Message(AppMsg::SetProfileCloudLink, std::move(got));
  });
  const auto pictures = (*batch.job())();
  ASSERT_TRUE(pictures.get<std::vector<BatchPicture>>());
  EXPECT_TRUE(pictures.get<std::vector<BatchPicture>>()->front().picture);
  // Nothing to fetch: an empty result at once.
  EXPECT_TRUE((*fetch_pictures_task({}, [](auto got) {
                 return ui::Message(AppMsg::SetProfileCloudLink, std::move(got));
               }).job())()
                  .get<std::vector<FetchedPicture>>()
                  ->empty());
}

}  // namespace
}  // namespace tarvik::app
