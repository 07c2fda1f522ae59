// Pack folder rows, screenshot lists and the two orders of the content lists.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "files/folder_listings.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::files {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

void set_time(const fs::path& path, std::int64_t seconds, long nanos) {
  const struct ::timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

std::map<std::string, Json> by_file(const Json& rows) {
  std::map<std::string, Json> out;
  for (const auto& r : rows) out[r["file"].get<std::string>()] = r;
  return out;
}

TEST(PackListing, FilesFoldersAndWhatIsSkipped) {
  testing::TempDir dir;
  for (const char* name : {"PACK.ZIP", "a.zip.zip", ".hidden.zip", "off.zip.disabled", "notes.txt"})
    write_file(dir / name, "x");
  write_file(dir / "folder.zip/pack.mcmeta", "{}");
  write_file(dir / "plain/readme", "x");
  fs::create_directories(dir / "meta-folder/pack.mcmeta");
  fs::create_directory_symlink(dir / "folder.zip", dir / "linked");
  fs::create_symlink(dir / "PACK.ZIP", dir / "link.zip");

  auto rows = by_file(list_resource_packs(dir.path()));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows["PACK.ZIP"], (Json{{"file", "PACK.ZIP"}, {"title", "PACK.ZIP"}, {"folder", false}}));
  EXPECT_EQ(rows["a.zip.zip"]["title"], "a");
  EXPECT_EQ(rows["folder.zip"], (Json{{"file", "folder.zip"}, {"title", "folder"}, {"folder", true}}));
  EXPECT_EQ(list_resource_packs(dir / "missing"), Json::array());
}

TEST(ContentOrders, TitleAndTypeThenTitle) {
  auto titles = [](Json rows) {
    std::string out;
    for (const auto& r : rows) out += (out.empty() ? "" : " ") + r.value("title", std::string("-"));
    return out;
  };
  Json rows = Json::array({{{"title", "b"}}, {{"title", "A"}}, {{"title", "a"}}, {{"x", 1}}});
  sort_by_title(rows);
  EXPECT_EQ(titles(rows), "- A a b");
  rows = Json::array({{{"title", "b"}}, {{"title", "a"}}, {{"title", "A"}}});
  sort_by_title(rows);
  EXPECT_EQ(titles(rows), "a A b");

  rows = Json::array({{{"type", "shader"}, {"title", "s"}}, {{"type", "resourcepack"}, {"title", "a"}},
                      {{"type", "mod"}, {"title", "z"}}, {{"type", "Mod"}, {"title", "y"}},
                      {{"type", "mod"}, {"title", "\xC3\x84rger"}}, {{"type", "mod"}, {"title", "b"}}});
  sort_by_type_then_title(rows);
  EXPECT_EQ(titles(rows), "y b z \xC3\x84rger a s");
}

TEST(Screenshots, PicturesNewestFirst) {
  testing::TempDir dir;
  const fs::path shots = dir / "screenshots";
  const std::pair<const char*, std::int64_t> files[] = {
      {".png", 100}, {".jpg", 100}, {".jpeg", 100}, {"a.PNG", 50}, {"B.JpG", 200}, {"shot.JPEG", 300},
      {"jpeg", 1},   {"png", 1},    {"shot.jpe", 1}, {"shot.webp", 1}, {"shot.png.txt", 1}, {"old.png", -86400},
  };
  for (const auto& [name, seconds] : files) {
    write_file(shots / name, "pic");
    set_time(shots / name, seconds, 0);
  }
  write_file(shots / "epoch.png", "12345");
  set_time(shots / "epoch.png", 0, 0);
  fs::create_directories(shots / "folder.png");
  write_file(shots / "sub/deep.png", "x");
  fs::create_symlink(shots / "a.PNG", shots / "x.png");
  write_file(shots / "same1.png", "1");
  set_time(shots / "same1.png", 200, 999'999);
  write_file(shots / "same2.png", "1");
  set_time(shots / "same2.png", 200, 500'000);  // the same millisecond

  Json list = list_screenshots(dir.path());
  std::vector<std::string> names;
  for (const auto& r : list) names.push_back(r["file"]);
  ASSERT_EQ(names.size(), 9u);
  EXPECT_EQ(names[0], "shot.JPEG");
  EXPECT_EQ(names.back(), "epoch.png");
  EXPECT_EQ(list.back(), (Json{{"bytes", 5}, {"file", "epoch.png"}, {"path", (shots / "epoch.png").string()},
                               {"takenAt", 0}}));
  // B.JpG, same1 and same2 share 200,000 ms (up to the millisecond) and keep the listing's order.
  std::vector<std::string> at_200(names.begin() + 1, names.begin() + 4);
  std::sort(at_200.begin(), at_200.end());
  EXPECT_EQ(at_200, (std::vector<std::string>{"B.JpG", "same1.png", "same2.png"}));
  EXPECT_EQ(list_screenshots(dir / "none"), Json::array());
}

}  // namespace
}  // namespace tarvik::files
