// The JSON reader takes one document and nothing after it: a NUL byte does not end the input.
#include <gtest/gtest.h>

#include <string>

#include "tarvik/json_io.h"

namespace tarvik {
namespace {

using namespace std::string_literals;

TEST(JsonReader, RefusesNulAndAnythingAfterTheDocument) {
  const std::string refused[] = {
      "{}\0 trailing garbage ]]"s, "{}\0"s, "\0{}"s, "[1,\0 2]"s, "{\"a\":\"x\0y\"}"s, "{} \n\0"s, "{}]"s, "1 2"s,
  };
  for (const auto& text : refused) {
    EXPECT_FALSE(parse_json(text).has_value()) << ::testing::PrintToString(text);
    EXPECT_FALSE(parse_ordered_json(text).has_value()) << ::testing::PrintToString(text);
  }
  // An escaped NUL inside a string and trailing white space stay fine.
  auto escaped = parse_json("{\"a\":\"x\\u0000y\"} \r\n\t");
  ASSERT_TRUE(escaped.has_value());
  EXPECT_EQ((*escaped)["a"].get<std::string>(), "x\0y"s);
}

}  // namespace
}  // namespace tarvik
