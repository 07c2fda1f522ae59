#include "tarvik/words.h"

#include <gtest/gtest.h>

#include <set>

namespace tarvik {
namespace {

TEST(Words, FillTextPlaceholders) {
  auto resolve = [](std::string_view name) -> std::optional<std::string> {
    if (name == "name") return "Sodium {name}";
    if (name == "{a") return "brace";
    if (name == "n") return "2";
    return std::nullopt;
  };
  const std::pair<const char*, const char*> cases[] = {
      {"Turn {name} off", "Turn Sodium {name} off"},  // inserted text is not filled again
      {"{missing} stays", "{missing} stays"},
      {"{} stays", "{} stays"},
      {"{{a} asks for a name with a brace", "brace asks for a name with a brace"},
      {"{{n}}", "{{n}}"},  // no escapes: the name asked for is "{n"
      {"{n} and a { without end {n}", "2 and a { without end {n}"},
      {"lone } brace", "lone } brace"},
      {"", ""},
  };
  for (auto [tmpl, filled] : cases) EXPECT_EQ(fill_text_placeholders(tmpl, resolve), filled) << tmpl;
}

TEST(Words, MessageCodesAreUniqueAndFound) {
  std::set<std::string_view> codes;
  for (const auto& row : message_codes()) EXPECT_TRUE(codes.insert(row.code).second) << row.code;
  EXPECT_EQ(message_codes().front().code, "text");
  EXPECT_EQ(message_template("text"), "{text}");
  EXPECT_EQ(message_template("phase.java"), "Preparing Java runtime");
  EXPECT_EQ(message_template("doctor.duplicate"), "{name} is installed {n} time|{name} is installed {n} times");
  EXPECT_FALSE(message_template("phase.jav"));
  EXPECT_FALSE(message_template("Text"));
}

}  // namespace
}  // namespace tarvik
