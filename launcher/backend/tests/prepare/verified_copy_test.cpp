#include "tarvik/backend/prepare/verified_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "tarvik/digest.h"
#include "tarvik/json_io.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

constexpr const char* kId = "00000000-0000-4000-8000-000000000007";

struct Profile {
  TempDir dir;
  fs::path home = dir / "home";
  fs::path mods = home / "instances" / kId / "mods";
  fs::path copy = home / "integrity" / kId;
  Profile() {
    write_file(home / "instances" / kId / "instance.json",
               to_pretty(Json{{"id", kId}, {"name", "P"}, {"mcVersion", "1.21.1"}}));
  }
  std::set<std::string> blobs() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(copy / "blobs")) out.insert(e.path().filename().string());
    return out;
  }
  Json manifest() const { return *parse_json(read_file(copy / "manifest.json")); }
};

TEST(VerifiedCopy, SealsPlainFilesIntoSharedBlobsAndAManifest) {
  Profile p;
  write_file(p.mods / "a.jar", "same bytes");
  write_file(p.mods / "b.jar", "same bytes");
  write_file(p.mods / "c.jar", "other");
  write_file(p.mods / "sub" / "d.jar", "in a folder");
  fs::create_symlink(p.mods / "c.jar", p.mods / "link.jar");
  write_file(p.copy / "live-allowed.json", "{}");

  auto sealed = snapshot_verified_copy(p.home, kId);
  ASSERT_TRUE(sealed.ok()) << sealed.error().message;
  ASSERT_EQ(sealed->size(), 3u);
  EXPECT_EQ(p.blobs(), (std::set<std::string>{sha256_hex("same bytes"), sha256_hex("other")}));
  EXPECT_EQ(read_file(p.copy / "blobs" / sha256_hex("other")), "other");
  EXPECT_FALSE(fs::exists(p.copy / "live-allowed.json"));

  const std::string text = read_file(p.copy / "manifest.json");
  EXPECT_EQ(text.substr(0, 16), "{\n  \"files\": {\n ");
  Json m = *parse_json(text);
  EXPECT_TRUE(m["sealedAt"].is_number_unsigned());
  const Json& a = m["files"]["a.jar"];
  EXPECT_EQ(a["len"], 10);
  EXPECT_EQ(a["sha"], sha256_hex("same bytes"));
  struct stat st {};
  ASSERT_EQ(::stat((p.mods / "a.jar").c_str(), &st), 0);
  EXPECT_EQ(a["modified"], std::to_string(st.st_mtim.tv_sec) + std::string(9 - std::to_string(st.st_mtim.tv_nsec).size(), '0') +
                               std::to_string(st.st_mtim.tv_nsec));
  EXPECT_FALSE(m["files"].contains("link.jar"));
  EXPECT_FALSE(m["files"].contains("sub"));

  // A changed jar no longer matches what was sealed.
  ManifestMap check = build_manifest_map(*sealed);
  write_file(p.mods / "c.jar", "tampered");
  EXPECT_NE(*hash_regular_file_sha256(p.mods / "c.jar"), check.at("c.jar").sha);
  EXPECT_EQ(check.at("c.jar").len, 5u);
  EXPECT_FALSE(check.at("c.jar").found);
}

TEST(VerifiedCopy, LaterSealsKeepRenamedContentAndDropRemovedContent) {
  Profile p;
  write_file(p.mods / "a.jar", "alpha");
  write_file(p.mods / "b.jar", "bravo");
  ASSERT_TRUE(snapshot_verified_copy(p.home, kId).ok());
  fs::rename(p.mods / "a.jar", p.mods / "renamed.jar");
  fs::remove(p.mods / "b.jar");
  ASSERT_TRUE(snapshot_verified_copy(p.home, kId).ok());
  EXPECT_EQ(p.blobs(), (std::set<std::string>{sha256_hex("alpha")}));
  EXPECT_EQ(p.manifest()["files"].size(), 1u);
  EXPECT_TRUE(p.manifest()["files"].contains("renamed.jar"));

  fs::remove_all(p.mods);
  ASSERT_TRUE(snapshot_verified_copy(p.home, kId).ok());
  EXPECT_TRUE(p.blobs().empty());
  EXPECT_EQ(p.manifest()["files"], Json::object());
}

TEST(VerifiedCopy, BlobBudgetStopsNewBlobsButNotTheManifest) {
  Profile p;
  write_file(p.mods / "b.jar", "bbbbbb");
  ASSERT_TRUE(snapshot_verified_copy(p.home, kId).ok());  // b gets its blob while it fits
  write_file(p.mods / "a.jar", "aaaaaa");
  write_file(p.mods / "c.jar", "c");
  ASSERT_TRUE(snapshot_verified_copy(p.home, kId, 10).ok());
  // a: 6 fits; b: 12 passes the budget, its earlier blob stays; c: 13, none.
  EXPECT_EQ(p.blobs(), (std::set<std::string>{sha256_hex("aaaaaa"), sha256_hex("bbbbbb")}));
  EXPECT_EQ(p.manifest()["files"].size(), 3u);
}

TEST(VerifiedCopy, LiveAllowedFilesAndRefusedFolders) {
  Profile p;
  write_file(p.copy / "live-allowed.json", "[1, 2]");
  write_file(p.dir / "new.jar", "fresh");
  ASSERT_TRUE(record_live_allowed(p.home, kId, "new.jar", p.dir / "new.jar").ok());
  EXPECT_EQ(read_file(p.copy / "live-allowed.json"),
            "{\"new.jar\":{\"len\":5,\"sha\":\"" + sha256_hex("fresh") + "\"}}");
  EXPECT_EQ(record_live_allowed(p.home, kId, "gone.jar", p.dir / "gone.jar").error().status, 500);
  EXPECT_EQ(*tampered_file_path(p.home, kId), p.copy / "tampered.json");

  fs::remove_all(p.copy);
  fs::create_symlink(p.dir.path(), p.copy);
  EXPECT_EQ(snapshot_verified_copy(p.home, kId).error(), (BackendError{kVerifiedCopyUnreadable, 500}));
  EXPECT_EQ(snapshot_verified_copy(p.home, "00000000-0000-4000-8000-000000000008").error().status, 404);
}

}  // namespace
}  // namespace tarvik
