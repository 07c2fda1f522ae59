#include "tarvik/backend/game/game_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "game_fixture.h"
#include "tarvik/backend/game/launch_progress.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using game_testing::GameFixture;
using testing::FixtureRequest;
using testing::FixtureResponse;

std::string bytes_for(int i) {
  std::string s(static_cast<std::size_t>(1000 + i * 37), '\0');
  for (std::size_t k = 0; k < s.size(); ++k) s[k] = static_cast<char>((k * 31 + static_cast<std::size_t>(i)) & 0xFF);
  return s;
}

std::size_t leftover_temp_files(const fs::path& folder) {
  std::size_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.path().filename().string().starts_with(".tarvik-")) ++n;
  return n;
}

void set_mtime(const fs::path& p, std::int64_t seconds) {
  struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

TEST(GameFileList, FiftyFilesWithProgressRetryAndNothingFetchedTwice) {
  GameFixture fx;
  std::vector<GameFileSpec> specs;
  for (int i = 0; i < 50; ++i)
    specs.push_back(fx.file("/files/" + std::to_string(i), bytes_for(i), "f" + std::to_string(i) + ".bin"));
  const std::string flaky = bytes_for(99);
  fx.server.script("/files/flaky", {FixtureResponse::with_status(500, "later"), FixtureResponse::ok(flaky)});
  specs.push_back(GameFileSpec{flaky.size(), fx.gamedata() / "flaky.bin", "https://resources.example.test/files/flaky",
                               sha1_hex(flaky)});

  BackendEventQueue queue;
  PhaseReporter reporter(queue, "profile-a", fx.clock);
  std::vector<std::uint64_t> dones;
  std::mutex mu;
  auto ctx = fx.context([&](LaunchPhase p, std::uint64_t done, std::uint64_t total) {
    {
      std::lock_guard l(mu);
      dones.push_back(done);
      EXPECT_EQ(total, 51u);
    }
    report_launch_phase(reporter, p, done, total);
  });
  ASSERT_TRUE(download_game_file_list(*ctx, specs, LaunchPhase::Libraries).ok());
  for (const auto& s : specs) EXPECT_EQ(sha1_hex(testing::read_file(s.path)), s.sha1);
  EXPECT_EQ(fx.server.count("/files/flaky"), 2);
  EXPECT_EQ(leftover_temp_files(fx.gamedata()), 0u);
  ASSERT_EQ(dones.size(), 52u);
  EXPECT_EQ(dones.front(), 0u);
  EXPECT_EQ(*std::max_element(dones.begin(), dones.end()), 51u);

  auto events = queue.read_after(0).value();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0].event["type"], "phase");
  EXPECT_EQ(events[0].event["phase"], "Downloading game libraries");
  EXPECT_EQ(events[1].event["fraction"], 0.0);
  EXPECT_EQ(events.back().event["fraction"], 1.0);

  // A second run over the same files fetches nothing (the files are hashed, being new).
  int requests = fx.server.total_count();
  ASSERT_TRUE(download_game_file_list(*ctx, specs, LaunchPhase::Libraries).ok());
  EXPECT_EQ(fx.server.total_count(), requests);
}

TEST(GameFileList, EmptyListReportsOnceAndStartsNothing) {
  GameFixture fx;
  int reports = 0;
  auto ctx = fx.context([&](LaunchPhase p, std::uint64_t done, std::uint64_t total) {
    ++reports;
    EXPECT_EQ(p, LaunchPhase::Assets);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(total, 0u);
  });
  EXPECT_TRUE(download_game_file_list(*ctx, {}, LaunchPhase::Assets).ok());
  EXPECT_EQ(reports, 1);
}

TEST(GameFileList, FirstFailureStopsTheList) {
  GameFixture fx;
  std::vector<GameFileSpec> specs;
  for (int i = 0; i < 5; ++i)
    specs.push_back(fx.file("/ok/" + std::to_string(i), bytes_for(i), "ok" + std::to_string(i)));
  specs.push_back(fx.file("/bad", "bytes", "bad"));
  specs.back().sha1 = std::string(40, 'a');
  auto ctx = fx.context();
  auto r = download_game_file_list(*ctx, specs, LaunchPhase::Assets);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "A game file checksum did not match.");
}

TEST(GameFile, RefusalsBeforeAnyRequest) {
  GameFixture fx;
  auto ctx = fx.context();
  GameFileSpec good = fx.file("/x", "payload", "x.bin");
  struct Case {
    std::string what;
    std::function<void(GameFileSpec&)> change;
  };
  const std::vector<Case> cases = {
      {"plain http", [](GameFileSpec& s) { s.url = "http://resources.example.test/x"; }},
      {"explicit port 443", [](GameFileSpec& s) { s.url = "https://resources.example.test:443/x"; }},
      {"explicit port", [](GameFileSpec& s) { s.url = "https://resources.example.test:8443/x"; }},
      {"user information", [](GameFileSpec& s) { s.url = "https://user@resources.example.test/x"; }},
      {"fragment", [](GameFileSpec& s) { s.url = "https://resources.example.test/x#frag"; }},
      {"subdomain", [](GameFileSpec& s) { s.url = "https://evil.resources.example.test/x"; }},
      {"unlisted host", [](GameFileSpec& s) { s.url = "https://localhost/x"; }},
      {"not a url", [](GameFileSpec& s) { s.url = "resources.example.test/x"; }},
      {"39 digits", [](GameFileSpec& s) { s.sha1.pop_back(); }},
      {"41 digits", [](GameFileSpec& s) { s.sha1 += "a"; }},
      {"non-hex", [](GameFileSpec& s) { s.sha1[0] = 'g'; }},
      {"over 1 GiB", [](GameFileSpec& s) { s.size = 1'073'741'825; }},
  };
  for (const auto& c : cases) {
    GameFileSpec s = good;
    c.change(s);
    auto r = download_game_files(*ctx, s);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error().status, 422) << c.what;
    EXPECT_EQ(r.error().message, "Game metadata, profile options, or local files are invalid.") << c.what;
  }
  EXPECT_EQ(fx.server.total_count(), 0);
  EXPECT_FALSE(fs::exists(good.path));

  // Upper-case digits are fine; a query is allowed.
  GameFileSpec upper = good;
  for (char& ch : upper.sha1) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  upper.url += "?v=1";
  EXPECT_TRUE(download_game_files(*ctx, upper).ok());

  // 1 GiB itself is accepted: the file is requested (and then fails its size check).
  GameFileSpec at_limit = good;
  at_limit.path = good.path.parent_path() / "limit.bin";
  at_limit.size = 1'073'741'824;
  const int before = fx.server.total_count();
  EXPECT_EQ(download_game_files(*ctx, at_limit).error(), (BackendError{"A game file checksum did not match.", 422}));
  EXPECT_EQ(fx.server.total_count(), before + 1);
}

TEST(GameFile, WrongDigestOrSizeLeavesNothingBehind) {
  GameFixture fx;
  auto ctx = fx.context();
  GameFileSpec spec = fx.file("/y", "0123456789", "y.bin");
  struct Case {
    std::string what;
    std::optional<std::uint64_t> size;
    std::string sha1;
    std::string message;
  };
  const Case cases[] = {
      {"wrong sha1", 10, sha1_hex("other"), "A game file checksum did not match."},
      {"body one byte longer", 9, spec.sha1, "Game metadata, profile options, or local files are invalid."},
      {"body one byte shorter", 11, spec.sha1, "A game file checksum did not match."},
  };
  for (const auto& c : cases) {
    GameFileSpec s = spec;
    s.size = c.size;
    s.sha1 = c.sha1;
    auto r = download_game_files(*ctx, s);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error().status, 422) << c.what;
    EXPECT_EQ(r.error().message, c.message) << c.what;
    EXPECT_FALSE(fs::exists(s.path)) << c.what;
    EXPECT_EQ(leftover_temp_files(fx.gamedata()), 0u) << c.what;
  }
  // Not retried: one request per case.
  EXPECT_EQ(fx.server.count("/y"), 3);
}

TEST(GameFile, FailedAnswersAreTriedThreeTimesWithWaits) {
  GameFixture fx;
  auto ctx = fx.context();
  for (int status : {503, 404}) {
    std::string path = "/status/" + std::to_string(status);
    fx.server.script(path, {FixtureResponse::with_status(status)});
    auto start = fx.clock.monotonic_now();
    GameFileSpec s{std::nullopt, fx.gamedata() / ("s" + std::to_string(status)),
                   "https://resources.example.test" + path, sha1_hex("x")};
    fs::create_directories(fx.gamedata());
    auto r = download_game_files(*ctx, s);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().status, 502);
    EXPECT_EQ(r.error().message, "Game files could not be retrieved from the selected service.");
    EXPECT_EQ(fx.server.count(path), 3);
    EXPECT_EQ(fx.clock.monotonic_now() - start, std::chrono::milliseconds(600));
  }
}

TEST(GameFile, RedirectsOnlyToListedHostsAndAtMostFourAddresses) {
  GameFixture fx;
  auto ctx = fx.context();
  fs::create_directories(fx.gamedata());
  fx.server.serve("/final", "final-bytes");
  fx.server.on("/moved", [](const FixtureRequest&) {
    return FixtureResponse::redirect(302, "https://libraries.example.test/final");
  });
  fx.server.on("/away", [](const FixtureRequest&) { return FixtureResponse::redirect(302, "https://localhost/final"); });
  for (int i = 1; i <= 5; ++i) {
    std::string next = i == 1 ? "/final" : "/hop" + std::to_string(i - 1);
    fx.server.on("/hop" + std::to_string(i), [next](const FixtureRequest&) {
      return FixtureResponse::redirect(302, "https://resources.example.test" + next);
    });
  }
  auto spec_for = [&](const std::string& path, const std::string& name) {
    return GameFileSpec{std::nullopt, fx.gamedata() / name, "https://resources.example.test" + path,
                        sha1_hex("final-bytes")};
  };
  EXPECT_TRUE(download_game_files(*ctx, spec_for("/moved", "moved")).ok());
  // The first address and four followed redirects; a fifth redirect is refused.
  EXPECT_TRUE(download_game_files(*ctx, spec_for("/hop4", "hop4")).ok());
  auto away = download_game_files(*ctx, spec_for("/away", "away"));
  ASSERT_FALSE(away.ok());
  EXPECT_EQ(away.error().status, 502);
  auto long_chain = download_game_files(*ctx, spec_for("/hop5", "hop5"));
  ASSERT_FALSE(long_chain.ok());
  EXPECT_EQ(long_chain.error().status, 502);
  EXPECT_EQ(fx.server.count("/final"), 2);
}

TEST(GameFile, PresentFilesVerifiedCacheAndReplacement) {
  GameFixture fx;
  const std::string bytes = "verified-content";
  GameFileSpec spec = fx.file("/v", bytes, "v.bin");
  testing::write_file(spec.path, bytes);
  const std::int64_t now = fx.clock.unix_seconds();

  // Written 30 s ago: accepted without a download, but not remembered.
  set_mtime(spec.path, now - 30);
  {
    auto ctx = fx.context();
    ASSERT_TRUE(download_game_files(*ctx, spec).ok());
    EXPECT_FALSE(ctx->verified.lock()->changed);
  }
  // Written two minutes ago: remembered and saved.
  set_mtime(spec.path, now - 120);
  {
    auto ctx = fx.context();
    ASSERT_TRUE(download_game_files(*ctx, spec).ok());
    EXPECT_TRUE(ctx->verified.lock()->changed);
    save_verified_files_cache(*ctx);
  }
  EXPECT_EQ(fx.server.count("/v"), 0);
  // Same size and time but other bytes: the cache vouches for it without reading.
  testing::write_file(spec.path, std::string(bytes.size(), 'X'));
  set_mtime(spec.path, now - 120);
  {
    auto ctx = fx.context();
    ASSERT_TRUE(download_game_files(*ctx, spec).ok());
    EXPECT_EQ(fx.server.count("/v"), 0);
  }
  // Touched: hashed again, found wrong, downloaded and replaced.
  set_mtime(spec.path, now - 100);
  {
    auto ctx = fx.context();
    ASSERT_TRUE(download_game_files(*ctx, spec).ok());
    EXPECT_EQ(fx.server.count("/v"), 1);
    EXPECT_EQ(testing::read_file(spec.path), bytes);
  }
  // Larger than the spec's size: downloaded again without hashing.
  testing::write_file(spec.path, bytes + "tail");
  {
    auto ctx = fx.context();
    ASSERT_TRUE(download_game_files(*ctx, spec).ok());
    EXPECT_EQ(fx.server.count("/v"), 2);
    EXPECT_EQ(testing::read_file(spec.path), bytes);
  }
  // A folder or a link at the target is never replaced.
  GameFileSpec folder = fx.file("/w", "w", "w-folder");
  fs::create_directories(folder.path);
  auto ctx = fx.context();
  EXPECT_EQ(download_game_files(*ctx, folder).error().status, 500);
  GameFileSpec link = fx.file("/l", "l", "l-link");
  fs::create_symlink(spec.path, link.path);
  EXPECT_EQ(download_game_files(*ctx, link).error().status, 500);
  EXPECT_EQ(fx.server.count("/w") + fx.server.count("/l"), 0);
}

TEST(GameFile, CancelBeforeAndDuring) {
  GameFixture fx;
  auto ctx = fx.context();
  GameFileSpec spec = fx.file("/c", std::string(500000, 'c'), "c.bin");
  testing::write_file(spec.path, "old");
  fx.cancel->store(true);
  EXPECT_EQ(download_game_files(*ctx, spec).error().status, 409);
  fx.cancel->store(false);
  auto cancel = fx.cancel;
  fx.server.on("/c", [cancel](const FixtureRequest&) {
    cancel->store(true);
    return FixtureResponse::ok(std::string(500000, 'c'));
  });
  auto r = download_game_files(*ctx, spec);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().status, 409);
  EXPECT_EQ(r.error().message, "Game preparation was cancelled.");
  EXPECT_EQ(testing::read_file(spec.path), "old");
  EXPECT_EQ(leftover_temp_files(fx.gamedata()), 0u);
}

TEST(GameFile, CheckedJsonDocument) {
  GameFixture fx;
  auto ctx = fx.context();
  const std::string doc = R"({"id":"1.21.1"})";
  fx.server.serve("/v1/1.21.1.json", doc);
  fs::create_directories(fx.gamedata());
  Json entry{{"url", "https://meta.example.test/v1/1.21.1.json"}, {"sha1", sha1_hex(doc)}, {"size", doc.size()}};
  auto r = fetch_checked_json(*ctx, entry, fx.gamedata() / "1.21.1.json");
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ((*r)["id"], "1.21.1");
  // Above 16 MiB is refused before any request; 16 MiB itself is fetched (and then fails
  // its size check against the short file served).
  Json too_big = entry;
  too_big["size"] = 16'777'217;
  EXPECT_EQ(fetch_checked_json(*ctx, too_big, fx.gamedata() / "big.json").error(),
            (BackendError{"Game metadata, profile options, or local files are invalid.", 422}));
  EXPECT_EQ(fx.server.count("/v1/1.21.1.json"), 1);
  Json at_limit = entry;
  at_limit["size"] = 16'777'216;
  EXPECT_EQ(fetch_checked_json(*ctx, at_limit, fx.gamedata() / "big.json").error(),
            (BackendError{"A game file checksum did not match.", 422}));
  EXPECT_EQ(fx.server.count("/v1/1.21.1.json"), 2);
  for (Json bad : {Json{{"url", "https://meta.example.test/x"}}, Json{{"sha1", sha1_hex(doc)}},
                   Json{{"url", ""}, {"sha1", sha1_hex(doc)}},
                   Json{{"url", "https://meta.example.test/x"}, {"sha1", sha1_hex(doc)}, {"size", -1}}, Json::array()})
    EXPECT_EQ(read_download_entry(bad, fx.gamedata() / "z").error().status, 422) << bad.dump();
}

TEST(VerifiedFiles, AListsNewEntriesAreMergedOnceAndSavedOverTheLoadedOnes) {
  GameFixture fx;
  const std::int64_t now = fx.clock.unix_seconds();
  std::vector<GameFileSpec> specs;
  for (int i = 0; i < 3; ++i) {
    specs.push_back(fx.file("/m" + std::to_string(i), bytes_for(i), "m" + std::to_string(i) + ".bin"));
    testing::write_file(specs.back().path, bytes_for(i));
    set_mtime(specs.back().path, now - 120);
  }
  auto saved_lines = [&] {
    std::string text = testing::read_file(fx.metadata() / kVerifiedFilesName);
    return std::count(text.begin(), text.end(), '\n');
  };
  {
    auto ctx = fx.context();
    ASSERT_TRUE(download_game_file_list(*ctx, specs, LaunchPhase::Assets).ok());
    EXPECT_EQ(ctx->verified.lock()->entries.size(), 3u);
    save_verified_files_cache(*ctx);
  }
  EXPECT_EQ(saved_lines(), 3);

  // Touched: the loaded entry no longer vouches, the file is hashed and remembered anew; the
  // same preparation then trusts the new entry, even for other bytes of the same size.
  const GameFileSpec& touched = specs[1];
  set_mtime(touched.path, now - 100);
  {
    auto ctx = fx.context();
    ASSERT_TRUE(download_game_file_list(*ctx, specs, LaunchPhase::Assets).ok());
    EXPECT_EQ(ctx->verified.lock()->entries.size(), 1u);
    testing::write_file(touched.path, std::string(bytes_for(1).size(), 'X'));
    set_mtime(touched.path, now - 100);
    ASSERT_TRUE(download_game_files(*ctx, touched).ok());
    save_verified_files_cache(*ctx);
  }
  EXPECT_EQ(saved_lines(), 3);  // one line per path, the new one in place of the old
  {
    auto ctx = fx.context();
    ASSERT_TRUE(download_game_file_list(*ctx, specs, LaunchPhase::Assets).ok());
    EXPECT_FALSE(ctx->verified.lock()->changed);
  }
  EXPECT_EQ(fx.server.total_count(), 0);
}

TEST(VerifiedFiles, ParseSkipsBadLinesAndRoundTrips) {
  const std::string h = std::string(40, 'A');
  std::string text = "10 20 " + h + " /data/with space/a.jar\r\n" +  // kept, hash folded to lower case
                     "+5 7 " + std::string(40, 'b') + " /b\n" +       // "+" allowed
                     "1 2 " + std::string(39, 'c') + " /c39\n" +       // short hash
                     "1 2 " + std::string(41, 'c') + " /c41\n" +       // long hash
                     "-1 2 " + std::string(40, 'c') + " /neg\n" +      // negative size
                     "1 2 " + std::string(40, 'c') + "\n" +            // three fields
                     "18446744073709551616 2 " + std::string(40, 'c') + " /big\n" +
                     "1 340282366920938463463374607431768211455 " + std::string(40, 'd') + " /max128\n";
  auto cache = parse_verified_files(text);
  ASSERT_EQ(cache.entries.size(), 3u);
  EXPECT_EQ(cache.entries.at("/data/with space/a.jar").sha1, std::string(40, 'a'));
  EXPECT_EQ(cache.entries.at("/b").size, 5u);
  EXPECT_EQ(file_time_to_text(cache.entries.at("/max128").modified), "340282366920938463463374607431768211455");
  auto again = parse_verified_files(format_verified_files(cache));
  EXPECT_EQ(again.entries.size(), 3u);
  EXPECT_EQ(again.entries.at("/data/with space/a.jar").modified, cache.entries.at("/data/with space/a.jar").modified);
  EXPECT_EQ(verified_files_key("/a//b/./c"), verified_files_key("/a/b/c"));
  // The loaded form agrees: a later line for a path replaces the earlier one, paths are
  // normalised, lines that do not parse are left out.
  auto snapshot = VerifiedFilesSnapshot::parse(text + "7 8 " + std::string(40, 'e') + " /b\n" + "1 2 " + h +
                                               " /a//b/./c\n");
  EXPECT_EQ(snapshot->size(), 4u);
  EXPECT_EQ(snapshot->find("/b")->size, 7u);
  ASSERT_NE(snapshot->find("/a/b/c"), nullptr);
  EXPECT_EQ(snapshot->find("/data/with space/a.jar")->modified, cache.entries.at("/data/with space/a.jar").modified);
  EXPECT_EQ(snapshot->find("/c39"), nullptr);
  EXPECT_EQ(VerifiedFilesSnapshot::parse("")->find("/b"), nullptr);
}

}  // namespace
}  // namespace tarvik
