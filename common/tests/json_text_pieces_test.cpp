#include <gtest/gtest.h>

#include "tarvik/json_string.h"

namespace tarvik {
namespace {

TEST(JsonTextPieces, Escapes) {
  struct Case {
    const char* text;  // what follows the backslash
    bool ok;
    const char* decoded;
    std::size_t end;
  } cases[] = {
      {"n rest", true, "\n", 1},        {"u00e9x", true, "\xc3\xa9", 5},
      {"uD83D\\uDE00", true, "\xf0\x9f\x98\x80", 11},
      {"uD83D", false, "", 0},          {"uD83D\\n", false, "", 0},
      {"uDE00", false, "", 0},          {"u12G4", false, "", 0},
      {"u12", false, "", 0},            {"x", false, "", 0},
      {"", false, "", 0},
  };
  for (const auto& c : cases) {
    std::string out;
    std::size_t pos = 0;
    EXPECT_EQ(read_json_escape(c.text, pos, &out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out, c.decoded) << c.text;
      EXPECT_EQ(pos, c.end) << c.text;
    }
  }
}

TEST(JsonTextPieces, Numbers) {
  const std::pair<const char*, std::size_t> good[] = {{"0,", 1}, {"-12.5e+3]", 8}, {"1E9", 3}, {"01", 1}};
  for (auto [text, end] : good) {
    std::size_t pos = 0;
    EXPECT_TRUE(skip_json_number(text, pos)) << text;
    EXPECT_EQ(pos, end) << text;
  }
  for (const char* bad : {"-", "1.", ".5", "1e", "1e+", "+1", ""}) {
    std::size_t pos = 0;
    EXPECT_FALSE(skip_json_number(bad, pos)) << bad;
  }
}

}  // namespace
}  // namespace tarvik
