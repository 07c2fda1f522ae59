#include "text/formatting.h"

#include <gtest/gtest.h>

#include "i18n/translation.h"

namespace tarvik::app {
namespace {

constexpr std::size_t kGerman = 1, kFrench = 3, kPortuguese = 6, kRussian = 7;

class FormattingTest : public ::testing::Test {
 protected:
  void TearDown() override {
    set_current_language(kEnglish);
    replace_translation_document(kGerman, "{}");
  }
};

TEST_F(FormattingTest, Decimals) {
  struct Case {
    std::size_t language;
    double value;
    std::uint16_t decimals;
    const char* text;
  } cases[] = {
      {kEnglish, 2.5, 0, "2"},    {kEnglish, 3.5, 0, "4"},       {kEnglish, 0.125, 2, "0.12"},
      {kEnglish, -1.25, 1, "-1.2"}, {kFrench, 3.14159, 2, "3,14"}, {kGerman, 1234.5, 1, "1234,5"},
  };
  for (const auto& c : cases) {
    set_current_language(c.language);
    EXPECT_EQ(format_decimal(c.value, c.decimals), c.text) << c.value;
  }
  EXPECT_EQ(format_decimal(1e300, 2).size(), 304u);
}

TEST_F(FormattingTest, Dates) {
  struct Case {
    Json value;
    const char* text;
  } cases[] = {
      {0, "1 Jan 1970"},
      {-1, "1 Jan 1970"},
      {-86400000, "31 Dec 1969"},
      {1741305600000, "7 Mar 2025"},
      {1741305600000.9, "7 Mar 2025"},
      {std::numeric_limits<std::uint64_t>::max(), "17 Aug 292278994"},
      {"2025-03-07", "7 Mar 2025"},
      {"2025-03-07T12:00:00Z", "7 Mar 2025"},
      {"0042-01-05", "5 Jan 42"},
      {"+2025-03-0", ""},
      {"2025-13-01", ""},
      {"2025-01-00", ""},
      {"2025-1-5", ""},
      {"2025-03-0\xc3\xa9", ""},
      {"2025-03-07\xc3\xa9", "7 Mar 2025"},
      {"2025-0x-07", ""},
      {nullptr, ""},
      {true, ""},
      {Json::array({1}), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(format_date(c.value), c.text) << c.value.dump();

  const std::pair<std::size_t, const char*> languages[] = {
      {kGerman, "7. März 2025"}, {kPortuguese, "7 de mar. de 2025"}, {kRussian, "7 мар. 2025 г."}};
  for (auto [language, text] : languages) {
    set_current_language(language);
    EXPECT_EQ(format_date("2025-03-07"), text);
  }
  EXPECT_EQ(date_words(kRussian).standalone_months[2], "март");
  EXPECT_EQ(date_words(42).months[0], "Oca");
}

TEST_F(FormattingTest, SizesMemoryAndPlayTime) {
  const std::pair<std::uint64_t, const char*> sizes[] = {
      {0, "0 MB"}, {1, "1 MB"}, {1048576, "1 MB"}, {1073741823, "1023 MB"}, {1073741824, "1.0 GB"}, {1610612736, "1.5 GB"}};
  for (auto [bytes, text] : sizes) EXPECT_EQ(format_size(bytes), text) << bytes;

  const std::pair<std::uint64_t, const char*> memory[] = {
      {8192, "8 GB"}, {7680, "7.5 GB"}, {100, "0.1 GB"}, {0, "0 GB"}, {256, "0.3 GB"}, {1075, "1 GB"}};
  for (auto [mib, text] : memory) EXPECT_EQ(memory_gb_label(mib), text) << mib;

  const std::pair<std::uint64_t, const char*> played[] = {{59999, "Not played yet"},
                                                          {60000, "1 min played"},
                                                          {3599999, "59 min played"},
                                                          {3660000, "1 h 1 min played"}};
  for (auto [ms, text] : played) EXPECT_EQ(playtime_label(ms), text) << ms;

  replace_translation_document(kGerman, R"j({"{size} GB": "{size} GB (de)", "Not played yet": "Noch nicht gespielt"})j");
  set_current_language(kGerman);
  EXPECT_EQ(format_size(1610612736), "1,5 GB (de)");
  EXPECT_EQ(memory_gb_label(7680), "7,5 GB");
  EXPECT_EQ(playtime_label(0), "Noch nicht gespielt");
}

TEST(UrlAndVersion, PercentEncodingAndNextPatch) {
  EXPECT_EQ(percent_encode("\xc3\x89t\xc3\xa9 1.21"), "%C3%89t%C3%A9%201%2E21");
  EXPECT_EQ(percent_encode("a-Z_9~/?"), "a-Z_9%7E%2F%3F");
  EXPECT_EQ(percent_encode(""), "");
  EXPECT_EQ(next_patch_version(), "1.0.1");
}

}  // namespace
}  // namespace tarvik::app
