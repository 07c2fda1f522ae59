// Content kinds, plain names, profile folders, picture data addresses and the tree copy.
#include <gtest/gtest.h>

#include "files/content_kinds.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::files {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

TEST(ContentKinds, FolderTextsGiveTheirKind) {
  const std::pair<const char*, const char*> cases[] = {
      {"mods", "mod"},           {"shaderpacks", "shader"},       {"resourcepacks", "resourcepack"},
      {"saves/World/datapacks", "datapack"}, {"saves/a/b/datapacks", "datapack"}, {"saves/datapacks", "datapack"},
      {"Mods", ""},              {"mods/", ""},                   {"saves\\World\\datapacks", ""},
      {"config", ""},            {"", ""},
  };
  for (const auto& [folder, kind] : cases) EXPECT_EQ(content_kind_name(folder).value_or(""), kind) << folder;
}

TEST(ContentKinds, PlainNamesStayInTheirFolder) {
  for (const char* name : {"sodium-0.5.jar", "...", ".hidden", "World A"}) EXPECT_TRUE(is_plain_file_name(name)) << name;
  for (const char* name : {"", ".", "..", "mods/", "../x", "a/b", "C:", "C:x.jar", "a\\b"})
    EXPECT_FALSE(is_plain_file_name(name)) << name;
}

TEST(ContentKinds, ProfileIdentifiers) {
  const fs::path data = "/data";
  EXPECT_EQ(profile_dir_for_id(data, std::string(64, 'a')), data / "instances" / std::string(64, 'a'));
  EXPECT_TRUE(profile_dir_for_id(data, "0f8fad5b-d9cb-469f-a165-70867728950e"));
  for (std::string id : {std::string(65, 'a'), std::string(), std::string("a_b"), std::string("a.b"),
                         std::string("a b"), std::string("\xC3\xA9t\xC3\xA9")})
    EXPECT_FALSE(profile_dir_for_id(data, id)) << id;
}

TEST(ContentKinds, PictureDataAddresses) {
  const std::string png = "data:image/png;base64,aGk=";
  EXPECT_EQ(decode_image_data_url(png, 6'000'000).value_or("-"), "hi");
  EXPECT_EQ(decode_image_data_url("data:image/webp;base64,aGk=,bm8=", 100).value_or("-"), "hi");
  EXPECT_EQ(decode_image_data_url("data:image/jpeg;base64,aGk=", SIZE_MAX).value_or("-"), "hi");
  for (const std::string& text : {std::string("data:image/gif;base64,aGk="), std::string("data:image/PNG;base64,aGk="),
                                 std::string("data:image/png;base64,aGk"), std::string("data:image/png;base64,a*k=")})
    EXPECT_FALSE(decode_image_data_url(text, 100)) << text;
  EXPECT_FALSE(decode_image_data_url(png, png.size()));
  EXPECT_TRUE(decode_image_data_url(png, png.size() + 1));
}

TEST(ContentKinds, TreeCopyKeepsWhatIsThereAndLeavesLinksBehind) {
  testing::TempDir dir;
  write_file(dir / "src/mods/a.jar", "new a");
  write_file(dir / "src/mods/b.jar", "b");
  write_file(dir / "dst/mods/a.jar", "old a");
  fs::create_directory_symlink("/", dir / "src/mods/root");
  fs::create_directory_symlink(dir / "src", dir / "src/mods/loop");
  EXPECT_FALSE(walk_folder_recursive(dir / "src/mods", dir / "dst/mods"));
  EXPECT_EQ(read_file(dir / "dst/mods/a.jar"), "old a");
  EXPECT_EQ(read_file(dir / "dst/mods/b.jar"), "b");
  EXPECT_EQ(testing::names_in(dir / "dst/mods"), (std::vector<std::string>{"a.jar", "b.jar"}));

  // A folder makes its parents; a single file does not.
  EXPECT_FALSE(walk_folder_recursive(dir / "src/mods", dir / "deep/er/mods"));
  EXPECT_TRUE(walk_folder_recursive(dir / "src/mods/b.jar", dir / "missing/b.jar"));
}

TEST(ContentKinds, FullLowerCase) {
  EXPECT_EQ(lower_case_full("Alpha \xC3\x84\xC4\xB0"), "alpha \xC3\xA4i\xCC\x87");
  EXPECT_EQ(strip_suffixes("a.zip.zip", ".zip"), "a");
}

}  // namespace
}  // namespace tarvik::files
