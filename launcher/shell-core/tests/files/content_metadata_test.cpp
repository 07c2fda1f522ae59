// Content metadata from fabric.mod.json and pack.png, and its cache.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "files/content_metadata.h"
#include "tarvik/base64.h"
#include "tarvik/testing/temp_dir.h"
#include "tarvik/testing/zip_bytes.h"

namespace tarvik::files {
namespace {

namespace fs = std::filesystem;
using testing::write_zip_files;

Json jar_with(const testing::TempDir& dir, const std::string& mod_json,
              std::vector<std::pair<std::string, std::string>> more = {}) {
  static int n = 0;
  const fs::path jar = dir / ("mod" + std::to_string(n++) + ".jar");
  more.insert(more.begin(), {"fabric.mod.json", mod_json});
  write_zip_files(jar, more);
  return read_content_metadata(jar);
}

TEST(ContentMetadata, ModDocumentFields) {
  testing::TempDir dir;
  const std::string png = "\x89PNG-icon";
  const std::string icon = "data:image/png;base64," + base64_encode(png);
  struct Case {
    const char* what;
    std::string document;
    Json expected;
  } cases[] = {
      {"empty name stays", R"({"id":"m","name":"","version":"1.0","authors":[]})",
       {{"title", ""}, {"version", "1.0"}, {"author", ""}, {"modId", "m"}}},
      {"id as title", R"({"id":"m","version":3,"authors":["Ann",{"name":"Bo"},7,{"contact":{}}]})",
       {{"title", "m"}, {"version", 3}, {"author", "Ann, Bo"}, {"modId", "m"}}},
      {"array document", R"([1,2])", {{"title", nullptr}, {"version", nullptr}, {"author", ""}, {"modId", nullptr}}},
      {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF{\"id\":\"m\",\"version\":{\"a\":1}}",
       {{"title", "m"}, {"version", {{"a", 1}}}, {"author", ""}, {"modId", "m"}}},
      {"broken document", R"({"id":)", Json::object()},
      {"icon sizes", R"({"id":"m","icon":{"16":"i16.png","32":"i32.png","128":"i128.png"}})",
       {{"title", "m"}, {"version", nullptr}, {"author", ""}, {"modId", "m"}, {"icon", icon}}},
      {"icon text, missing entry", R"({"id":"m","icon":"/i32.png"})",
       {{"title", "m"}, {"version", nullptr}, {"author", ""}, {"modId", "m"}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(jar_with(dir, c.document, {{"i16.png", "16"}, {"i32.png", png}, {"i128.png", "128"}, {"pack.png", "p"}}),
              c.expected)
        << c.what;
}

TEST(ContentMetadata, PackIconsAndWhatHasNoMetadata) {
  testing::TempDir dir;
  for (std::size_t size : {kMaxIconBytes - 1, kMaxIconBytes}) {
    const fs::path pack = dir / ("pack" + std::to_string(size) + ".zip");
    write_zip_files(pack, {{"pack.mcmeta", "{}"}, {"pack.png", std::string(size, 'p')}});
    EXPECT_EQ(read_content_metadata(pack).contains("icon"), size < kMaxIconBytes) << size;
  }
  fs::create_directories(dir / "folder-pack");
  testing::write_file(dir / "folder-pack/pack.png", "p");
  EXPECT_EQ(read_content_metadata(dir / "folder-pack"), Json::object());
  testing::write_file(dir / "not-a-zip.jar", "plain text");
  EXPECT_EQ(read_content_metadata(dir / "not-a-zip.jar"), Json::object());

  // A missing path is not remembered: once the file exists it is read.
  EXPECT_EQ(read_content_metadata(dir / "later.jar"), Json::object());
  write_zip_files(dir / "later.jar", {{"fabric.mod.json", R"({"id":"later"})"}});
  EXPECT_EQ(read_content_metadata(dir / "later.jar")["modId"], "later");
}

TEST(ContentMetadata, UnchangedFilesAreReadOnceAndTouchedOnesAgain) {
  testing::TempDir dir;
  const fs::path jar = dir / "cached.jar";
  auto write_named = [&](const std::string& name) {
    write_zip_files(jar, {{"fabric.mod.json", R"({"id":"m","name":")" + name + R"("})"}});
    const struct ::timespec times[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
    ::utimensat(AT_FDCWD, jar.c_str(), times, 0);
  };
  write_named("One");
  EXPECT_EQ(read_content_metadata(jar)["title"], "One");
  write_named("Two");  // same size, same time: the cached answer stands
  EXPECT_EQ(read_content_metadata(jar)["title"], "One");
  const struct ::timespec later[2] = {{1'600'000'001, 0}, {1'600'000'001, 0}};
  ::utimensat(AT_FDCWD, jar.c_str(), later, 0);
  EXPECT_EQ(read_content_metadata(jar)["title"], "Two");
}

}  // namespace
}  // namespace tarvik::files
