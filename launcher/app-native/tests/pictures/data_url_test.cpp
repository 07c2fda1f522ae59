#include <gtest/gtest.h>

#include "picture_test_support.h"
#include "replies/pictures.h"
#include "tarvik/base64.h"

namespace tarvik::app {
namespace {

TEST(PngDataUrl, OnlyTheExactPrefixAndStrictBase64) {
  const std::string payload = base64_encode(test::solid_picture(3, 2, Qt::red));
  ASSERT_TRUE(payload.ends_with("="));  // so that a missing fill character can be shown
  const struct {
    std::string text;
    bool picture;
  } cases[] = {
      {"data:image/png;base64," + payload, true},
      {"data:image/jpeg;base64," + payload, false},
      {"DATA:IMAGE/PNG;BASE64," + payload, false},
      {"data:image/png;base64," + payload.substr(0, payload.size() - 1), false},
      {"data:image/png;base64," + payload.substr(0, 8) + "\n" + payload.substr(8), false},
      {"data:image/png;base64,", false},
      {"data:image/png;base64," + base64_encode(test::huge_png_header()), false},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_png_data_url(c.text).has_value(), c.picture) << c.text.substr(0, 30);
}

TEST(PngDataUrl, OnePayloadGivesOneIdentity) {
  const std::string text = "data:image/png;base64," + base64_encode(test::solid_picture(4, 4, Qt::blue));
  const auto first = decode_png_data_url(text);
  const auto second = decode_png_data_url(text);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->id, second->id);
  const auto other = decode_png_data_url("data:image/png;base64," + base64_encode(test::solid_picture(5, 4, Qt::blue)));
  ASSERT_TRUE(other);
  EXPECT_NE(other->id, first->id);
  EXPECT_LE(data_url_pictures_cached(), 2001u);
}

}  // namespace
}  // namespace tarvik::app
