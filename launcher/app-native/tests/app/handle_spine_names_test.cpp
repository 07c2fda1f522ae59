// NAMES.md, the register later UI work consults, agrees with messages.def and the
// dispatch table.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "app/handlers.h"
#include "app/messages.h"
#include "handle_spine_support.h"

namespace tarvik::app::test {
namespace {

std::string read_source(const char* relative) {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "../../src/app" / relative;
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(handle_spine_names, messages_def_has_323_rows_in_catalogue_order) {
  const std::string def = read_source("messages.def");
  const std::regex row(R"(X\((\d+), (\w+)\))");
  const auto& names = message_catalog(AppMsg{}).names;
  std::size_t n = 0;
  for (std::sregex_iterator it(def.begin(), def.end(), row), end; it != end; ++it, ++n) {
    ASSERT_LT(n, names.size());
    EXPECT_EQ(std::stoul((*it)[1]), n);
    EXPECT_EQ((*it)[2], names[n]);
  }
  EXPECT_EQ(n, 323u);
}

TEST(handle_spine_names, register_lists_every_tag_with_its_name_and_handler_state) {
  const std::string md = read_source("NAMES.md");
  ASSERT_FALSE(md.empty());
  const auto& names = message_catalog(AppMsg{}).names;
  const std::regex row(R"(\n\| (\d+) \| `(\w+)` \| [^|\n]+ \| ([\w ]+) \|)");
  std::size_t n = 0;
  for (std::sregex_iterator it(md.begin(), md.end(), row), end; it != end; ++it, ++n) {
    ASSERT_LT(n, names.size());
    const auto tag = static_cast<AppMsg>(std::stoul((*it)[1]));
    EXPECT_EQ(std::stoul((*it)[1]), n) << "rows in tag order";
    EXPECT_EQ((*it)[2], names[n]);
    EXPECT_EQ((*it)[3] == "later", handler_comes_later(tag)) << names[n];
  }
  EXPECT_EQ(n, 323u);
}

TEST(handle_spine_names, aliases_and_mapped_names_point_at_their_message) {
  const std::string md = read_source("NAMES.md");
  const auto& names = message_catalog(AppMsg{}).names;
  const std::regex alias(R"(\n\| `(\w+)` \| (\d+) \| `(\w+)` \|)");
  std::map<std::string, int> seen;
  for (std::sregex_iterator it(md.begin(), md.end(), alias), end; it != end; ++it) {
    const auto tag = std::stoul((*it)[2]);
    ASSERT_LT(tag, names.size());
    EXPECT_EQ((*it)[3], names[tag]) << (*it)[1];
    for (const char* name : names) EXPECT_NE((*it)[1], name) << "an alias is never a catalogue name";
    ++seen[(*it)[1]];
  }
  EXPECT_EQ(seen.size(), 30u);
  for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name;
}

}  // namespace
}  // namespace tarvik::app::test
