#include "profile_page/installed/list_order.h"

#include <gtest/gtest.h>

#include "i18n/translation.h"

namespace tarvik::app {
namespace {

ContentItem item(std::string file, std::string title, std::string type = "mod", bool enabled = true,
                 std::uint64_t added = 0, std::string author = "") {
  ContentItem it;
  it.file = std::move(file);
  it.name = std::move(title);
  it.type = std::move(type);
  it.enabled = enabled;
  it.added = added;
  it.author = std::move(author);
  return it;
}

UpdateChoice offer(std::string file, std::string to_id, bool held = false) {
  UpdateChoice o;
  o.file = std::move(file);
  o.to_id = std::move(to_id);
  o.held = held;
  return o;
}

std::vector<std::string> files_of(const std::vector<const ContentItem*>& shown) {
  std::vector<std::string> out;
  for (const ContentItem* i : shown) out.push_back(i->file);
  return out;
}

class InstalledListOrder : public ::testing::Test {
 protected:
  void SetUp() override { set_current_language(0); }
  ProfilePageState page;
};

TEST_F(InstalledListOrder, SearchTrimsAndLowerCasesAndLooksAtTitleFileAndAuthor) {
  page.items = {item("a.jar", "sodium"), item("Sodium-Extra.jar", "Extra"), item("c.jar", "Lithium"),
                item("d.jar", "Other", "mod", true, 0, "SODIUMDEV"), item("e.zip", "Sodium pack", "resourcepack")};
  page.list_search = "  Sodium ";
  EXPECT_EQ(files_of(matching_content_entries(page)),
            (std::vector<std::string>{"Sodium-Extra.jar", "d.jar", "a.jar"}));
}

TEST_F(InstalledListOrder, FiltersAndSorts) {
  page.items = {item("b.jar", "beta", "mod", true, 5), item("a.jar", "Alpha", "mod", false, 9),
                item("c.jar", "Gamma", "mod", true, 9), item("s.zip", "Shade", "shader", true, 99)};
  page.mod_updates = {offer("b.jar", ""), offer("b.jar", "v2"), offer("a.jar", "v3", true), offer("c.jar", "")};
  struct Case {
    std::uint8_t filter, sort;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {0, 0, {"a.jar", "b.jar", "c.jar"}},  // by lower-cased title
      {0, 1, {"a.jar", "c.jar", "b.jar"}},  // newest first, ties in reply order
      {0, 2, {"b.jar", "c.jar", "a.jar"}},  // on first: 'beta' before 'Alpha'
      {1, 0, {"b.jar", "c.jar"}},
      {2, 0, {"a.jar"}},
      {3, 0, {"b.jar"}},  // held and empty toId dropped; a later offer of the same file counts
  };
  for (const Case& c : cases) {
    page.status_filter = c.filter;
    page.list_sort = c.sort;
    EXPECT_EQ(files_of(matching_content_entries(page)), c.want) << int(c.filter) << "/" << int(c.sort);
  }
  page.content_kind = 2;
  page.status_filter = page.list_sort = 0;
  EXPECT_EQ(files_of(matching_content_entries(page)), std::vector<std::string>{"s.zip"});
}

TEST_F(InstalledListOrder, SelectedVisibleFilesLeaveOutHiddenSelections) {
  page.items = {item("b.jar", "beta lib"), item("a.jar", "alpha lib"), item("x.jar", "hidden"),
                item("s.zip", "S lib", "shader")};
  page.selection = {"x.jar", "b.jar", "a.jar", "s.zip", "gone.jar"};
  page.list_search = "LIB";
  EXPECT_EQ(selected_visible_files(page), (std::vector<std::string>{"a.jar", "b.jar"}));
}

TEST_F(InstalledListOrder, KindLabels) {
  const std::pair<std::string, std::string> cases[] = {{"mod", "Mod"},           {"resourcepack", "Resource pack"},
                                                       {"shader", "Shader"},     {"datapack", "Data pack"},
                                                       {"resource pack", "File"}, {"", "File"}};
  for (const auto& [word, label] : cases) EXPECT_EQ(content_kind_label(word), label) << word;
}

}  // namespace
}  // namespace tarvik::app
