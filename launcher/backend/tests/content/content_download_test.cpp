#include <gtest/gtest.h>

#include "content_fixture.h"
#include "tarvik/backend/content/content_download.h"
#include "tarvik/backend/content/modrinth_client.h"
#include "tarvik/text.h"

namespace tarvik::content {
namespace {

using content_testing::kCdn;
using testing::FixtureResponse;
namespace fs = std::filesystem;

std::string to_upper_ascii_for_test(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

class ContentDownloadTest : public content_testing::ContentFixture {
 protected:
  fs::path folder() {
    fs::path p = dir_ / "dest";
    fs::create_directories(p);
    return p;
  }
  ContentDownload request_for(const std::string& url, const std::string& bytes) {
    ContentDownload r;
    r.temp_folder = folder();
    r.url = url;
    r.sha512 = sha512_hex(bytes);
    r.size_limit = bytes.size();
    return r;
  }
  std::chrono::milliseconds waited() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock_.monotonic_now() - start_);
  }
  void SetUp() override {
    ContentFixture::SetUp();
    start_ = clock_.monotonic_now();
  }
  Clock::Instant start_;
};

TEST_F(ContentDownloadTest, KeepsExactlyTheCheckedBytesInTheFolder) {
  std::string bytes(200'000, 'x');
  auto r = download_checked_file(request_for(serve_file("a/b.jar", bytes), bytes));
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->bytes, bytes.size());
  EXPECT_EQ(r->file.path().parent_path(), folder());
  EXPECT_TRUE(starts_with(r->file.path().filename().string(), ".tmp"));
  EXPECT_EQ(r->file.path().filename().string().size(), 10u);
  EXPECT_EQ(testing::read_file(r->file.path()), bytes);
  DownloadedFile dropped = std::move(r).value();
  dropped.file.remove();
  EXPECT_TRUE(names_in(folder()).empty());
}

TEST_F(ContentDownloadTest, DigestTextsIgnoreCaseAndBadOnesAreRefusedBeforeAnyRequest) {
  std::string bytes = "content";
  std::string url = serve_file("d/f.zip", bytes);
  auto upper = request_for(url, bytes);
  upper.sha512 = to_upper_ascii_for_test(upper.sha512);
  upper.sha1 = to_upper_ascii_for_test(sha1_hex(bytes));
  EXPECT_TRUE(download_checked_file(upper).ok());

  const std::string good = sha512_hex(bytes);
  for (std::string bad : {good.substr(1), good + "a", good.substr(1) + "g"}) {
    auto r = request_for(url, bytes);
    r.sha512 = bad;
    EXPECT_EQ(download_checked_file(r).error(), invalid_download());
  }
  auto bad_sha1 = request_for(url, bytes);
  bad_sha1.sha1 = "abc";
  EXPECT_EQ(download_checked_file(bad_sha1).error(), invalid_download());
  EXPECT_EQ(server_.count("/data/d/f.zip"), 1);
}

TEST_F(ContentDownloadTest, AddressRules) {
  struct Case {
    std::string url;
    bool ok;
  } cases[] = {
      {"https://cdn.modrinth.test/data/x", true},
      {"https://cdn.modrinth.test/data/", true},
      {"https://cdn.modrinth.test:443/data/x", true},  // the default port is dropped by parsing
      {"https://cdn.modrinth.test/data/x?q=1", true},
      {"http://cdn.modrinth.test/data/x", false},
      {"https://api.modrinth.test/data/x", false},
      {"https://cdn.modrinth.test:8443/data/x", false},
      {"https://user@cdn.modrinth.test/data/x", false},
      {"https://cdn.modrinth.test/data", false},
      {"not an address", false},
  };
  for (const auto& c : cases) EXPECT_EQ(check_content_address(c.url, false).has_value(), c.ok) << c.url;
  EXPECT_TRUE(check_content_address("https://cdn.modrinth.test/data/x#f", false));
  EXPECT_FALSE(check_content_address("https://cdn.modrinth.test/data/x#f", true));
}

TEST_F(ContentDownloadTest, RedirectsWithinTheFileHostAreFollowedTwice) {
  std::string bytes = "redirected";
  serve_file("final.jar", bytes);
  server_.script("/data/two.jar", {FixtureResponse::redirect(302, std::string(kCdn) + "/data/one.jar")});
  server_.script("/data/one.jar", {FixtureResponse::redirect(302, std::string(kCdn) + "/data/final.jar")});
  EXPECT_TRUE(download_checked_file(request_for(std::string(kCdn) + "/data/two.jar", bytes)).ok());

  server_.script("/data/three.jar", {FixtureResponse::redirect(302, std::string(kCdn) + "/data/two.jar")});
  auto third = download_checked_file(request_for(std::string(kCdn) + "/data/three.jar", bytes));
  EXPECT_EQ(third.error(), download_failed());
  EXPECT_EQ(server_.count("/data/three.jar"), 3);

  server_.script("/data/away.jar", {FixtureResponse::redirect(302, "https://resources.example.test/data/final.jar")});
  auto away = download_checked_file(request_for(std::string(kCdn) + "/data/away.jar", bytes));
  EXPECT_EQ(away.error(), download_failed());
  EXPECT_EQ(server_.count("/data/away.jar"), 3);
  EXPECT_TRUE(names_in(folder()).empty());
}

TEST_F(ContentDownloadTest, OnlyServerFailuresAreTriedAgain) {
  std::string bytes = "payload";
  server_.script("/data/busy.jar", {FixtureResponse::with_status(503)});
  auto busy = download_checked_file(request_for(std::string(kCdn) + "/data/busy.jar", bytes));
  EXPECT_EQ(busy.error(), download_failed());
  EXPECT_EQ(server_.count("/data/busy.jar"), 3);
  EXPECT_EQ(waited(), std::chrono::milliseconds(600));

  // An error page longer than the file is still a server failure, tried again.
  server_.script("/data/flaky.jar", {FixtureResponse::with_status(500, std::string(5000, 'e')), FixtureResponse::ok(bytes)});
  EXPECT_TRUE(download_checked_file(request_for(std::string(kCdn) + "/data/flaky.jar", bytes)).ok());
  EXPECT_EQ(server_.count("/data/flaky.jar"), 2);

  auto wrong = request_for(serve_file("wrong.jar", "other bytes"), "other bytes");
  wrong.sha512 = sha512_hex("expected");
  EXPECT_EQ(download_checked_file(wrong).error(), checksum_mismatch());
  EXPECT_EQ(server_.count("/data/wrong.jar"), 1);
  EXPECT_TRUE(names_in(folder()).empty());
}

TEST_F(ContentDownloadTest, SizeLimitOnDeclaredAndReceivedLength) {
  std::string bytes(1000, 'b');
  std::string url = serve_file("sized.jar", bytes);
  auto exact = request_for(url, bytes);
  EXPECT_TRUE(download_checked_file(exact).ok());

  auto under = request_for(url, bytes);
  under.size_limit = bytes.size() - 1;
  EXPECT_EQ(download_checked_file(under).error(), invalid_download());

  server_.script("/data/chunked.jar", {[&] {
                   auto r = FixtureResponse::ok(bytes);
                   r.chunked = true;
                   return r;
                 }()});
  auto streamed = request_for(std::string(kCdn) + "/data/chunked.jar", bytes);
  streamed.size_limit = bytes.size() - 1;
  EXPECT_EQ(download_checked_file(streamed).error(), invalid_download());
  EXPECT_EQ(server_.count("/data/chunked.jar"), 1);
  EXPECT_TRUE(names_in(folder()).empty());
}

TEST(LauncherVersion, ValidTexts) {
  for (const char* ok : {"2.3.4", "2.3.4-beta.1", "10.0.0-rc-2"}) EXPECT_TRUE(is_valid_launcher_version(ok)) << ok;
  for (const char* bad : {"2.3", "2.3.x", "2.3.4-", "2.3.4-beta-", "2.3.4-be ta", "1.2.3-aaaaaaaaaaaaaaaaaaaaaaaaaaaaa", ""})
    EXPECT_FALSE(is_valid_launcher_version(bad)) << bad;
  EXPECT_TRUE(starts_with(backend_user_agent(), "wendrake/tarvik/"));
}

TEST(TextureAddress, RewritesToHttps) {
  const std::string id(64, 'a');
  EXPECT_EQ(normalize_texture_url("http://textures.minecraft.net/texture/" + id),
            "https://textures.minecraft.net/texture/" + id);
  EXPECT_EQ(normalize_texture_url("https://textures.minecraft.net/texture/AbC1"),
            "https://textures.minecraft.net/texture/AbC1");
  for (const std::string& bad : std::vector<std::string>{
           "https://other.test/texture/" + id, "https://textures.minecraft.net/texture/",
           "https://textures.minecraft.net/texture/" + std::string(129, 'a'), "https://textures.minecraft.net/texture/xyz"})
    EXPECT_FALSE(normalize_texture_url(bad)) << bad;
}

}  // namespace
}  // namespace tarvik::content
