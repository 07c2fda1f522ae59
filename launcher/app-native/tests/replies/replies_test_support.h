#pragma once
// A German table with the texts the reply tests look for; the built-in German document is
// put back after each test.
#include <gtest/gtest.h>

#include <string>

#include "i18n/translation.h"
#include "tarvik/json_io.h"

namespace tarvik::app::testing {

inline constexpr std::size_t kGermanIndex = 1;

// A JSON fixture written as text, so numbers keep the forms the reply reader gives them.
inline Json parse(std::string_view text) { return *parse_json(text); }

class ReplyReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::string(translation_document(kGermanIndex));
    set_current_language(kEnglish);
  }
  void TearDown() override {
    replace_translation_document(kGermanIndex, saved_);
    set_current_language(kEnglish);
  }
  void use_german(std::string document) {
    replace_translation_document(kGermanIndex, std::move(document));
    set_current_language(kGermanIndex);
  }

 private:
  std::string saved_;
};

}  // namespace tarvik::app::testing
