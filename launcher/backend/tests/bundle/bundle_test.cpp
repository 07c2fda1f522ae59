// The client bundle: manifest loading, the store and its downloads, placement into a profile
// and the three routes, against a plain-HTTP loopback download server.
#include <sys/stat.h>

#include <thread>

#include "bundle_fixture.h"
#include "tarvik/backend/bundle/bundle_placement.h"
#include "tarvik/backend/bundle/bundle_routes.h"
#include "tarvik/backend/bundle/bundle_store.h"
#include "tarvik/text.h"

namespace tarvik::bundle_testing {
namespace {

using namespace bundle;

// A clock whose sleeps are recorded and pass at once.
class RecordingClock final : public Clock {
 public:
  Instant monotonic_now() override { return inner_.monotonic_now(); }
  WallTime wall_now() override { return inner_.wall_now(); }
  void sleep_for(std::chrono::nanoseconds d) override {
    sleeps.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    inner_.advance(d);
  }
  void advance(std::chrono::nanoseconds d) { inner_.advance(d); }
  std::vector<long> sleeps;

 private:
  FakeClock inner_;
};

using testing::names_in;

// ----- manifest --------------------------------------------------------------------------------

TEST_F(BundleFixture, ManifestRules) {
  const std::string sha(64, 'a');
  auto doc = [&](Json versions, Json assets = nullptr) {
    return to_compact(Json{{"format", 2}, {"client", "1.0.0"}, {"assets", assets}, {"versions", versions}});
  };
  Json good{{"filename", "tarvik-x.jar"}, {"sha256", sha}, {"bytes", 5}};
  struct Case {
    std::string text;
    bool ok;
  };
  Json capital = good;
  capital["sha256"] = std::string(64, 'A');
  Json blank = good;
  blank["filename"] = "tarvik x.jar";
  Json zero = good;
  zero["bytes"] = 0;
  Json wants_assets = good;
  wants_assets["assets"] = true;
  const Case cases[] = {
      {doc(Json::object()), true},
      {doc({{"1.21.1", good}}), true},
      {doc({{"1.20", good}}), false},
      {doc({{"1.21.1", capital}}), false},
      {doc({{"1.21.1", blank}}), false},
      {doc({{"1.21.1", zero}}), false},
      {doc({{"1.21.1", wants_assets}}), false},
      {doc({{"1.21.1", wants_assets}}, good), true},
      {R"({"format": 2.0, "client": "1.0.0", "versions": {}})", false},
      {R"({"format": 2, "client": "1.0.0"})", false},
      {R"({"format": 2, "client": "1 0", "versions": {}})", false},
  };
  for (const auto& c : cases) {
    auto parsed = parse_client_bundle_manifest(c.text);
    EXPECT_EQ(parsed.ok(), c.ok) << c.text;
    if (!parsed.ok()) {
      EXPECT_EQ(parsed.error(), backend_error(503, kBundleDamaged));
    }
  }
}

TEST_F(BundleFixture, ManifestLoadingFollowsTheBaseAddress) {
  auto loaded = load_client_bundle_manifest();
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->manifest.versions.size(), 4u);
  EXPECT_TRUE(ends_with(loaded->base.serialize(), "/"));

  ::setenv("TARVIK_CLIENT_BASE", ("  " + server_.direct_url("/x")).c_str(), 1);
  EXPECT_EQ(load_client_bundle_manifest()->base.path, "/x/");
  for (const char* bad : {"http://example.test/", "https://h.test/?q=1", "https://u:p@h.test/", "https://h.test/#f"}) {
    ::setenv("TARVIK_CLIENT_BASE", bad, 1);
    EXPECT_EQ(load_client_bundle_manifest().error(), backend_error(500, kBadClientBase)) << bad;
  }
  // An https base ignores the manifest file: the built-in manifest names no jars.
  ::setenv("TARVIK_CLIENT_BASE", "https://h.test", 1);
  loaded = load_client_bundle_manifest();
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->manifest.client, "1.0.0");
  EXPECT_TRUE(loaded->manifest.versions.empty());
  EXPECT_EQ(read_client_manifest(), "1.0.0");

  ::setenv("TARVIK_CLIENT_BASE", server_.direct_url("/").c_str(), 1);
  ::setenv("TARVIK_CLIENT_MANIFEST", dir_.path().c_str(), 1);
  EXPECT_EQ(load_client_bundle_manifest().error().status, 500);
  // Only the first MiB is read: a longer file cut there is damaged.
  std::string text = to_compact(manifest_);
  text.insert(text.size() - 1, ", \"pad\": \"" + std::string(1024 * 1024, 'x') + "\"");
  testing::write_file(manifest_path(), text);
  ::setenv("TARVIK_CLIENT_MANIFEST", manifest_path().c_str(), 1);
  EXPECT_EQ(load_client_bundle_manifest().error(), backend_error(503, kBundleDamaged));
}

// ----- store and downloads ---------------------------------------------------------------------

TEST_F(BundleFixture, DownloadRetriesServerAndTransferFailures) {
  const auto& j = jar("1.21.1");
  const std::string& bytes = jars_["1.21.1"].bytes;
  server_.script(jar_path("1.21.1"), {testing::FixtureResponse::with_status(503),
                                      [&] {
                                        auto cut = testing::FixtureResponse::ok(bytes.substr(0, bytes.size() / 2));
                                        cut.chunked = true;
                                        return cut;
                                      }(),
                                      testing::FixtureResponse::ok(bytes)});
  auto source = load_client_bundle_manifest().value();
  RecordingClock clock;
  std::vector<std::uint64_t> seen;
  BundleProgress progress{[&](std::uint64_t done, std::uint64_t) {
                            seen.push_back(done);
                            return true;
                          },
                          100, 100 + j.bytes};
  auto path = ensure_client_bundle(home(), source, j, progress, clock);
  ASSERT_TRUE(path.ok()) << path.error().message;
  EXPECT_EQ(server_.count(jar_path("1.21.1")), 3);
  EXPECT_EQ(clock.sleeps, (std::vector<long>{500, 1000}));
  EXPECT_EQ(testing::read_file(*path), bytes);
  EXPECT_EQ(*path, store() / (j.sha256 + ".jar"));
  // The cut attempt counted up from 100; the last attempt starts from 100 again.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100 + j.bytes);
  EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 100 + j.bytes);
  EXPECT_EQ(progress.done, 100 + j.bytes);
}

TEST_F(BundleFixture, DownloadFailuresThatAreNotRetried) {
  auto source = load_client_bundle_manifest().value();
  RecordingClock clock;
  BundleProgress progress;
  server_.serve(jar_path("1.21.1"), "");
  server_.script(jar_path("1.21.1"), {testing::FixtureResponse::with_status(404)});
  EXPECT_EQ(ensure_client_bundle(home(), source, jar("1.21.1"), progress, clock).error(),
            backend_error(503, kBundleNotOnServer));
  EXPECT_EQ(server_.count(jar_path("1.21.1")), 1);

  auto longer = testing::FixtureResponse::ok(jars_["1.21.10"].bytes + "x");
  longer.chunked = true;
  server_.script(jar_path("1.21.10"), {longer});
  EXPECT_EQ(ensure_client_bundle(home(), source, jar("1.21.10"), progress, clock).error(),
            backend_error(422, kBundleChecksum));
  EXPECT_EQ(server_.count(jar_path("1.21.10")), 1);
  EXPECT_TRUE(names_in(store()).empty());
  EXPECT_TRUE(clock.sleeps.empty());
}

TEST_F(BundleFixture, ConcurrentCallersShareOneDownload) {
  auto source = load_client_bundle_manifest().value();
  std::vector<Result<fs::path>> results(2, fail(500, "unset"));
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i)
    threads.emplace_back([&, i] {
      BundleProgress progress;
      results[i] = ensure_client_bundle(home(), source, jar("1.21.11"), progress);
    });
  for (auto& t : threads) t.join();
  EXPECT_TRUE(results[0].ok() && results[1].ok());
  EXPECT_EQ(server_.count(jar_path("1.21.11")), 1);
}

TEST_F(BundleFixture, PruningKeepsWhatTheManifestNames) {
  auto source = load_client_bundle_manifest().value();
  fs::create_directories(store() / std::string(64, 'b').append(".jar"));
  std::string keep = jar("1.21.1").sha256 + ".jar";
  std::string upper = jar("1.21.10").sha256 + ".jar";
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  upper.replace(64, 4, ".jar");
  for (std::string name :
       {keep, std::string(64, 'c') + ".jar", std::string(".tmpabc123"), std::string("notes.txt"), upper})
    testing::write_file(store() / name, "x");
  remove_unused_bundles(store(), source.manifest);
  std::vector<std::string> expected{std::string(64, 'b') + ".jar", keep, "notes.txt"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(store()), expected);
}

// ----- routes ----------------------------------------------------------------------------------

TEST_F(BundleFixture, DownloadRouteFetchesSharedAssetsOnceAndReports) {
  auto cursor = handle_.state->event_queue->current_cursor().value();
  Json reply = request("POST", "/clients/download", R"({"versions": ["1.21.10", "1.21.11"]})");
  ASSERT_EQ(status(reply), 200) << reply;
  EXPECT_EQ(server_.count(jar_path("assets")), 1);
  const std::uint64_t sum = jar("1.21.10").bytes + jar("1.21.11").bytes + jar("assets").bytes;
  auto events = events_since(cursor);
  ASSERT_GE(events.size(), 2u);
  std::uint64_t last = 0;
  for (std::size_t i = 0; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i]["type"], "clients");
    EXPECT_EQ(events[i]["state"], "downloading");
    EXPECT_GE(events[i]["done"].get<std::uint64_t>(), last);
    last = events[i]["done"].get<std::uint64_t>();
    EXPECT_EQ(events[i]["total"], sum);
  }
  EXPECT_EQ(last, sum);
  EXPECT_EQ(events.back(), (Json{{"type", "clients"}, {"state", "done"}, {"done", sum}, {"total", sum}}));
  Json data = reply["data"];
  EXPECT_EQ(data["versions"][0]["id"], "1.21.11");  // newest first
  EXPECT_EQ(data["versions"][0]["downloaded"], true);
  EXPECT_EQ(data["versions"][0]["suggested"], true);
  EXPECT_EQ(data["versions"][1]["downloaded"], true);
  EXPECT_EQ(data["versions"][2]["downloaded"], false);
  EXPECT_EQ(data["assets"]["downloaded"], true);
  EXPECT_EQ(data["onDisk"], sum);

  cursor = handle_.state->event_queue->current_cursor().value();
  ASSERT_EQ(status(request("POST", "/clients/download", R"({"versions": ["1.21.11"]})")), 200);
  EXPECT_EQ(events_since(cursor),
            (std::vector<Json>{{{"type", "clients"}, {"state", "done"}, {"done", 0}, {"total", 0}}}));

  Json eight = request("POST", "/clients/download",
                       R"({"versions": ["1.8.9","1.21.1","1.21.10","1.21.11","26.1","26.2","26.3","1.8.9"]})");
  EXPECT_EQ(status(eight), 400);
  EXPECT_EQ(error(eight), "Missing or invalid field");
  EXPECT_EQ(status(request("POST", "/clients/download", R"({"versions": ["26.1"]})")), 400);
}

TEST_F(BundleFixture, FailedRouteDownloadPublishesTheError) {
  server_.script(jar_path("1.8.9"), {testing::FixtureResponse::with_status(404)});
  auto cursor = handle_.state->event_queue->current_cursor().value();
  Json reply = request("POST", "/clients/download", R"({"versions": ["1.8.9"]})");
  EXPECT_EQ(status(reply), 503);
  EXPECT_EQ(events_since(cursor).back(),
            (Json{{"type", "clients"}, {"state", "error"}, {"version", "1.8.9"}, {"message", kBundleNotOnServer}}));
}

TEST_F(BundleFixture, DeleteRouteKeepsWhatProfilesNeed) {
  ASSERT_EQ(status(request("POST", "/clients/download", R"({"versions": ["1.21.1", "1.21.10"]})")), 200);
  std::string id = make_profile("1.21.1");
  Json refused = request("DELETE", "/clients/1.21.1");
  EXPECT_EQ(status(refused), 409);
  EXPECT_EQ(error(refused), kVersionInUse);

  set_profile_version(id, "1.21.10");
  Json reply = request("DELETE", "/clients/1.21.1");
  ASSERT_EQ(status(reply), 200) << reply;
  EXPECT_FALSE(fs::exists(store() / (jar("1.21.1").sha256 + ".jar")));
  EXPECT_TRUE(fs::exists(store() / (jar("assets").sha256 + ".jar")));
  EXPECT_EQ(reply["data"]["versions"][1]["profiles"], 1);  // 1.21.10
  EXPECT_EQ(reply["data"]["versions"][1]["removable"], false);

  set_profile_version(id, "1.8.9");
  ASSERT_EQ(status(request("DELETE", "/clients/1.21.10")), 200);
  EXPECT_TRUE(names_in(store()).empty());
  EXPECT_EQ(status(request("DELETE", "/clients/9.9")), 400);
}

TEST_F(BundleFixture, ShippedJarIsDownloadedButNotRemovable) {
  fs::create_directories(dir_.path() / "shipped");
  testing::write_file(dir_.path() / "shipped" / jar("1.8.9").filename, jars_["1.8.9"].bytes);
  Json data = request("GET", "/clients")["data"];
  Json entry = data["versions"].back();
  EXPECT_EQ(entry["id"], "1.8.9");
  EXPECT_EQ(entry["downloaded"], true);
  EXPECT_EQ(entry["shipped"], true);
  EXPECT_EQ(entry["removable"], false);
  EXPECT_EQ(data["onDisk"], 0);
}

// ----- placement -------------------------------------------------------------------------------

class PlacementTest : public BundleFixture {
 protected:
  void SetUp() override {
    BundleFixture::SetUp();
    profile_ = dir_.path() / "profile";
    fs::create_directories(mods());
  }
  fs::path mods() const { return profile_ / "mods"; }
  Status prepare(const std::string& version) {
    return prepare_client_bundle(home(), profile_, version, [this](std::uint64_t done, std::uint64_t total) {
      calls_.emplace_back(done, total);
      return true;
    });
  }
  void put(const std::string& name, const std::string& bytes) const { testing::write_file(mods() / name, bytes); }
  std::string jar_with_id(const std::string& id) const {
    return content_testing::mod_jar(Json{{"id", id}, {"version", "0.1"}});
  }
  fs::path profile_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls_;
};

TEST_F(PlacementTest, PlacesOneEnabledCopyOfEachJar) {
  const auto& v = jar("1.21.1");
  put(v.filename + ".disabled", jars_["1.21.1"].bytes);        // the player turned it off
  put("tarvik-older.jar", jar_with_id("tarvik"));              // an older build under another name
  put("vellum-client-0.9.jar", jar_with_id("vellum-client"));  // a jar of the former bundle
  put("tarvik-assets-old.jar.disabled", jar_with_id("tarvik-assets"));
  put("player.jar", jar_with_id("player"));
  ASSERT_TRUE(prepare("1.21.1").ok());
  std::vector<std::string> expected{jar("assets").filename, "player.jar", "tarvik-assets-old.jar.disabled", v.filename,
                                    "tarvik-older.jar.disabled"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(mods()), expected);
  EXPECT_EQ(testing::read_file(mods() / v.filename), jars_["1.21.1"].bytes);
  const std::uint64_t sum = v.bytes + jar("assets").bytes;
  ASSERT_FALSE(calls_.empty());
  EXPECT_EQ(calls_.front(), std::make_pair(std::uint64_t{0}, sum));
  EXPECT_EQ(calls_.back(), std::make_pair(sum, sum));

  // Everything in place: no callback, no copy, nothing renamed.
  calls_.clear();
  struct stat before {};
  ::stat((mods() / v.filename).c_str(), &before);
  ASSERT_TRUE(prepare("1.21.1").ok());
  struct stat after {};
  ::stat((mods() / v.filename).c_str(), &after);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(before.st_ino, after.st_ino);

  // A twin that holds another mod makes the older copy's turn-off fail.
  put("tarvik-older.jar", jar_with_id("tarvik"));
  put("tarvik-older.jar.disabled", jar_with_id("someone-else"));
  EXPECT_EQ(prepare("1.21.1").error(), backend_error(503, kBundleDamaged));
}

TEST_F(PlacementTest, AlteredStoreCopyIsFetchedAgain) {
  const auto& v = jar("1.8.9");
  std::string altered = jars_["1.8.9"].bytes;
  altered[altered.size() / 2] ^= 0x55;
  fs::create_directories(store());
  testing::write_file(store() / (v.sha256 + ".jar"), altered);
  ASSERT_TRUE(prepare("1.8.9").ok());
  EXPECT_EQ(testing::read_file(mods() / v.filename), jars_["1.8.9"].bytes);
  EXPECT_EQ(testing::read_file(store() / (v.sha256 + ".jar")), jars_["1.8.9"].bytes);
  EXPECT_EQ(server_.count(jar_path("1.8.9")), 1);
  ASSERT_FALSE(calls_.empty());
  EXPECT_EQ(calls_.back(), std::make_pair(v.bytes, v.bytes));  // the total grew from 0

  // A damaged copy in the mods folder is replaced from the store without a download.
  put(v.filename, altered);
  ASSERT_TRUE(prepare("1.8.9").ok());
  EXPECT_EQ(testing::read_file(mods() / v.filename), jars_["1.8.9"].bytes);
  EXPECT_EQ(server_.count(jar_path("1.8.9")), 1);
}

TEST_F(PlacementTest, VersionWithoutAssetsTurnsTheAssetsJarOff) {
  put(jar("assets").filename, jars_["assets"].bytes);
  ASSERT_TRUE(prepare("1.8.9").ok());
  EXPECT_TRUE(fs::exists(mods() / (jar("assets").filename + ".disabled")));
  EXPECT_FALSE(fs::exists(mods() / jar("assets").filename));

  EXPECT_EQ(prepare("9.9").error(), backend_error(503, kBundleDamaged));
  fs::remove_all(mods());
  ASSERT_TRUE(prepare("1.7.10").ok());  // supported, no bundle: nothing touched
  EXPECT_FALSE(fs::exists(mods()));
}

TEST_F(PlacementTest, CancelDuringTheDownloadStopsTheLaunch) {
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  FakeClock clock;
  BackendEventQueue events;
  LaunchDownloadProgress progress("1.21.10", events, "p1", cancel, clock);
  int calls = 0;
  auto r = prepare_client_bundle(home(), profile_, "1.21.10", [&](std::uint64_t done, std::uint64_t total) {
    if (++calls == 2) cancel->store(true);
    return report_launch_download_progress(progress, done, total);
  });
  EXPECT_EQ(r.error(), backend_error(409, kLaunchCancelled));
  EXPECT_FALSE(fs::exists(mods() / jar("1.21.10").filename));
  for (const auto& name : names_in(store())) EXPECT_FALSE(name.starts_with(".tmp")) << name;
}

TEST(LaunchDownloadProgress, ThrottlesToFourPerSecond) {
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  FakeClock clock;
  BackendEventQueue events;
  LaunchDownloadProgress progress("1.21.10", events, "p1", cancel, clock);
  auto count = [&] { return events.read_after(0).value().size(); };
  EXPECT_TRUE(report_launch_download_progress(progress, 0, 0));
  auto first = events.read_after(0).value();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].event["phase"], "Downloading Tarvik for Minecraft 1.21.10");
  EXPECT_EQ(first[0].event["words"], (Json{{"code", "phase.client.download"}, {"args", {{"version", "1.21.10"}}}}));
  EXPECT_EQ(first[1].event["fraction"], 0.0);
  EXPECT_EQ(first[2].event, (Json{{"type", "bytes"}, {"instanceId", "p1"}, {"done", 0}, {"total", 0}}));

  std::vector<std::size_t> published;
  for (int i = 1; i <= 6; ++i) {
    clock.advance(std::chrono::milliseconds(100));
    std::size_t n = count();
    report_launch_download_progress(progress, static_cast<std::uint64_t>(i), 100);
    if (count() > n) published.push_back(static_cast<std::size_t>(i));
  }
  EXPECT_EQ(published, (std::vector<std::size_t>{3, 6}));
  std::size_t n = count();
  report_launch_download_progress(progress, 100, 100);  // the last always
  EXPECT_EQ(count(), n + 2);
  cancel->store(true);
  EXPECT_FALSE(report_launch_download_progress(progress, 50, 100));
}

}  // namespace
}  // namespace tarvik::bundle_testing
