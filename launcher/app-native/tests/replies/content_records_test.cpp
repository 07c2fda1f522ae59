#include "replies/content_records.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>

#include "replies/pictures.h"
#include "replies_test_support.h"
#include "tarvik/base64.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::app {
namespace {

using testing::ReplyReaderTest;

using testing::parse;

std::string encoded_picture(int w, int h, const char* format) {
  QImage image(w, h, QImage::Format_RGBA8888);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

class ContentRecords : public ReplyReaderTest {};

TEST_F(ContentRecords, launcher_mods_are_hidden_and_everything_else_listed) {
  struct Case {
    const char* type;
    const char* file;
    bool listed;
  } cases[] = {
      {"mod", "TARVIK-client.jar", false}, {"mod", "tarvik+1.jar", false},  {"mod", "Tarvik.Core.jar", false},
      {"mod", "tarvikx.jar", true},        {"mod", "tarvik", true},         {"resourcepack", "tarvik-pack.zip", true},
      {"Mod", "tarvik-x.jar", true},       {"mod", "dev-build.jar", false},
  };
  auto dev_jar = [](std::string_view lower) { return lower.starts_with("dev-build"); };
  for (const Case& c : cases)
    EXPECT_EQ(read_content_item(Json{{"type", c.type}, {"file", c.file}}, dev_jar).has_value(), c.listed) << c.file;
}

TEST_F(ContentRecords, content_item_fields_and_defaults) {
  const std::string png = "data:image/png;base64," + base64_encode(encoded_picture(4, 4, "PNG"));
  const std::string jpeg = "data:image/jpeg;base64," + base64_encode(encoded_picture(4, 4, "JPEG"));
  Json items = Json::array({Json{{"file", "a.jar"}, {"enabled", 0}, {"modId", "MyMod\xC3\x84"}, {"icon", png}},
                            Json{{"file", "b.jar"}, {"enabled", false}, {"icon", jpeg}, {"added", 12}},
                            Json{{"file", "c.jar"}, {"icon", "data:image/png;base64,AAAA"}}, Json(5)});
  auto list = read_content_items(&items);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_TRUE(list[0].enabled);
  EXPECT_EQ(list[0].mod_id, "mymod\xC3\xA4");
  EXPECT_TRUE(list[0].icon);
  EXPECT_FALSE(list[1].enabled);
  EXPECT_FALSE(list[1].icon);
  EXPECT_EQ(list[1].added, 12u);
  EXPECT_FALSE(list[2].icon);
  EXPECT_EQ(list[3].file, "");
  EXPECT_TRUE(list[3].enabled);
  EXPECT_EQ(list[3].live_state, ContentItem::LiveState::Unknown);
}

TEST_F(ContentRecords, data_packs_and_deleted_items_need_their_texts) {
  Json packs = parse(R"([{"file": "a.zip", "folder": true}, {"title": "no file"}, {"file": "b"}])");
  EXPECT_EQ(read_content_files(&packs), (std::vector<DataPackEntry>{{"a.zip", "", true}, {"b", "", false}}));
  Json not_a_list = parse(R"({"file": "a.zip"})");
  EXPECT_TRUE(read_content_files(&not_a_list).empty());

  Json deleted = parse(R"([{"id": "1"}, {"id": "2", "file": "x.jar", "deletedAt": 9}, {"file": "y.jar"}])");
  auto items = read_deleted_items(&deleted);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].file, "x.jar");
  EXPECT_EQ(items[0].title, "");
  EXPECT_EQ(items[0].deleted_at, 9u);
}

TEST_F(ContentRecords, folder_listing_skips_links_and_keeps_times_from_1970) {
  tarvik::testing::TempDir dir;
  tarvik::testing::write_file(dir / "file.bin", "12345");
  std::filesystem::create_directory(dir / "sub");
  tarvik::testing::write_file(dir / "old.txt", "x");
  tarvik::testing::write_file(dir / "bad\xFFname", "");
  std::filesystem::create_directory_symlink(dir / "sub", dir / "link");
  std::filesystem::create_symlink(dir / "file.bin", dir / "file-link");
  struct timeval before_1970[2] = {{-100, 0}, {-100, 0}};
  ASSERT_EQ(::utimes((dir / "old.txt").c_str(), before_1970), 0);
  struct timeval known[2] = {{1'700'000'000, 250'000}, {1'700'000'000, 250'000}};
  ASSERT_EQ(::utimes((dir / "file.bin").c_str(), known), 0);

  std::map<std::string, FolderEntry> by_name;
  for (FolderEntry& e : read_folder_entries(dir.path())) by_name[e.name] = e;
  ASSERT_EQ(by_name.size(), 4u);
  EXPECT_EQ(by_name["file.bin"], (FolderEntry{"file.bin", 5, 1'700'000'000'250, false}));
  EXPECT_TRUE(by_name["sub"].is_dir);
  EXPECT_EQ(by_name["sub"].size, 0u);
  EXPECT_EQ(by_name["old.txt"].modified, 0u);
  EXPECT_TRUE(by_name.contains("bad\xEF\xBF\xBDname"));
  EXPECT_TRUE(read_folder_entries(dir / "missing").empty());
}

TEST_F(ContentRecords, first_zip_file_matches_the_extension_in_any_case) {
  tarvik::testing::TempDir dir;
  tarvik::testing::write_file(dir / "a.zipx", "");
  tarvik::testing::write_file(dir / "zip", "");
  EXPECT_FALSE(first_zip_file(dir.path()));
  tarvik::testing::write_file(dir / "pack.ZIP", "");
  EXPECT_EQ(first_zip_file(dir.path()), dir / "pack.ZIP");
  EXPECT_FALSE(first_zip_file(dir / "missing"));
}

TEST_F(ContentRecords, dropped_modpacks_give_one_notice_each) {
  auto notices = dropped_mrpack_notices({"/d/a.mrpack", "/d/b.zip", "/d/c.MRPACK", "/d/x.mrpack.mrpack"});
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[0].title, "Setting up a");
  EXPECT_EQ(notices[1].title, "Setting up c.MRPACK");
  EXPECT_EQ(notices[2].title, "Setting up x");
  EXPECT_EQ(notices[0].body, "Its mods are downloading from Modrinth. It shows up in your Library when it's ready.");
  use_german(R"({"Setting up {name}": "{name} wird eingerichtet"})");
  EXPECT_EQ(dropped_mrpack_notices({"a.mrpack"})[0].title, "a wird eingerichtet");
}

// Stand-ins for the browser's search hits and dependency rows.
struct Row {
  std::string id;
  std::optional<std::string> icon;
  std::vector<Row> children;
};

TEST_F(ContentRecords, icon_requests_skip_loaded_pictures_and_hits_without_icons) {
  const std::map<std::string, int> pictures{{"loaded", 1}};
  auto id_of = [](const Row& r) { return r.id; };
  auto icon_of = [](const Row& r) { return r.icon; };
  std::vector<Row> hits{{"a", "https://a/i.png", {}}, {"loaded", "https://l/i.png", {}}, {"none", std::nullopt, {}}};
  EXPECT_EQ(missing_search_icons(hits, pictures, id_of, icon_of), (std::vector<IconRequest>{{"a", "https://a/i.png"}}));

  std::vector<Row> rows{{"r1", "i1", {{"c1", "ic1", {{"g1", "ig1", {}}}}, {"c2", std::nullopt, {}}}}, {"r2", "i2", {}}};
  std::vector<IconRequest> out;
  missing_row_icons(
      rows, pictures, id_of, icon_of, [](const Row& r) -> const std::vector<Row>& { return r.children; }, out);
  EXPECT_EQ(out, (std::vector<IconRequest>{{"r1", "i1"}, {"c1", "ic1"}, {"g1", "ig1"}, {"r2", "i2"}}));
}

}  // namespace
}  // namespace tarvik::app
