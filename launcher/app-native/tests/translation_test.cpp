#include "i18n/translation.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarvik::app {
namespace {

constexpr std::size_t kGerman = 1, kFrench = 3, kPolish = 5, kPortuguese = 6, kRussian = 7;

class TranslationTest : public ::testing::Test {
 protected:
  void TearDown() override {
    set_current_language(kEnglish);
    for (std::size_t i = 1; i < kLanguageCount; ++i) replace_translation_document(i, "{}");
  }
};

TEST_F(TranslationTest, DocumentsKeepOnlyUsableEntries) {
  auto table = parse_translation_document(R"j( {"Play": "Spielen", "Empty": "", "Num": 3, "Obj": {},
      "Forms": ["a", 3, "b"], "NoForms": [1, null], "Twice": "first", "Twice": "second",
      "Gone": "x", "Gone": "", "GoneForms": ["x"], "GoneForms": [], "Nested": {"a": "b"}} )j");
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(std::get<std::string>(*table.get("Play")), "Spielen");
  EXPECT_EQ(std::get<std::vector<std::string>>(*table.get("Forms")), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(std::get<std::string>(*table.get("Twice")), "second");

  for (const char* invalid : {R"j({"Play": "Spielen")j", R"j({"Play": "Spielen"} {})j", R"j(["Spielen"])j", "", "{} x",
                              "3", "{\"Bad\": \"\xff\"}", R"j({"Play": [}})j"})
    EXPECT_TRUE(parse_translation_document(invalid).empty()) << invalid;
  EXPECT_TRUE(parse_translation_table(kEnglish).empty());
}

TEST_F(TranslationTest, DocumentReaderAgreesWithTheJsonParser) {
  // Every document holds the member "k": "v" once it is valid.
  const char* documents[] = {
      R"j({"k": "v"})j",                 " \r\n\t{\"k\":\"v\"} ",             R"j({"k": "v",})j",
      R"j({"k": "v", "a": [1,]})j",      R"j({"k": "v", "a": 01})j",            R"j({"k": "v", "a": -})j",
      R"j({"k": "v", "a": 1.})j",        R"j({"k": "v", "a": -0.5e+3})j",       R"j({"k": "v", "a": 1e})j",
      R"j({"k": "v", "a": tru})j",       R"j({"k": "v", "a": [true, false, null, {"x": [{}]}]})j",
      R"j({"k": "v", "a": "\uD800"})j",  R"j({"k": "v", "a": "\uD83D\uDE00"})j", R"j({"k": "v", "a": "\uDE00"})j",
      R"j({"k": "v", "a": "\x"})j",      "{\"k\": \"v\", \"a\": \"tab\there\"}",R"j({"k": "v", "a": "\u00e9\n"})j",
      R"j({"k": "v" "a": 1})j",          R"j({"k" "v"})j",                      R"j({k: "v"})j",
      "{\"k\": \"v\", \"a\": \"\xc3\xa9\"}", "{\"k\": \"v\", \"a\": \"\xc0\xaf\"}",
      "{\"k\": \"v\", \"a\": \"\xed\xa0\x80\"}", "{\"k\": \"v\"}\f",   "\xef\xbb\xbf{\"k\": \"v\"}",
  };
  for (const char* doc : documents) {
    auto table = parse_translation_document(doc);
    bool valid = parse_json(doc).has_value();
    EXPECT_EQ(!table.empty(), valid) << doc;
    if (valid) {
      EXPECT_EQ(std::get<std::string>(*table.get("k")), "v") << doc;
    }
  }
  auto escaped = parse_translation_document(R"j({"\u00e9t\u00e9 \"q\"": "\uD83D\uDE00\/"})j");
  EXPECT_EQ(std::get<std::string>(*escaped.get("\u00e9t\u00e9 \"q\"")), "\U0001F600/");

  std::string deep = R"j({"k": "v", "a": )j" + std::string(200, '[') + std::string(200, ']') + "}";
  EXPECT_TRUE(parse_translation_document(deep).empty());
}

TEST(BuiltInDocuments, EveryLanguageCarriesAnObject) {
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    auto doc = parse_json(translation_document(i));
    ASSERT_TRUE(doc && doc->is_object()) << languages()[i].code;
    EXPECT_EQ(parse_translation_table(i).size(), doc->size()) << languages()[i].code;
  }
  EXPECT_EQ(translation_document(kEnglish), "{}");
}

TEST_F(TranslationTest, InvalidDocumentLeavesEveryTextInEnglish) {
  replace_translation_document(kGerman, R"j({"Play": "Spielen", "Install": "Installieren")j");
  set_current_language(kGerman);
  EXPECT_EQ(translate("Play"), "Play");
  EXPECT_EQ(translate("@corners:Soft"), "Soft");
}

TEST_F(TranslationTest, TranslateFallsBackToTheSourceWithoutContext) {
  replace_translation_document(kGerman, R"j({"Play": "Spielen", "@corners:Soft": "Weich", "Empty": "",
      "{n} file|{n} files": ["{n} Datei", "{n} Dateien"]})j");
  struct Case {
    std::size_t language;
    const char* source;
    const char* shown;
  } cases[] = {
      {kEnglish, "@corners:Soft", "Soft"}, {kEnglish, "@word", "@word"}, {kEnglish, "@ctx:", ""},
      {kEnglish, "@", "@"},                {kEnglish, "Play", "Play"},   {kEnglish, "a@b:c", "a@b:c"},
      {kGerman, "Play", "Spielen"},        {kGerman, "@corners:Soft", "Weich"},
      {kGerman, "@glass:Clear", "Clear"},  {kGerman, "Empty", "Empty"},  {kGerman, "{n} file|{n} files", "{n} Dateien"},
  };
  for (const auto& c : cases) {
    set_current_language(c.language);
    EXPECT_EQ(translate(c.source), c.shown) << c.language << " " << c.source;
    EXPECT_EQ(translate_to_string(c.source), c.shown);
  }
  EXPECT_FALSE(lookup_translation(kEnglish, "Play"));
  EXPECT_EQ(lookup_translation(kGerman, "Play"), "Spielen");
}

TEST_F(TranslationTest, TableIsBuiltOnceAndBorrowedTextsStayValid) {
  replace_translation_document(kGerman, R"j({"Play": "Spielen"})j");
  std::vector<std::thread> threads;
  std::vector<std::string_view> seen(8);
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] { seen[i] = *lookup_translation(kGerman, "Play"); });
  for (auto& t : threads) t.join();
  for (auto s : seen) EXPECT_EQ(s.data(), seen[0].data());  // one table for every thread
  replace_translation_document(kGerman, R"j({"Play": "Los"})j");
  EXPECT_EQ(lookup_translation(kGerman, "Play"), "Los");
  EXPECT_EQ(seen[0], "Spielen");
}

TEST(PluralRules, CategoriesByRule) {
  const std::int64_t counts[] = {1, 2, 5, 11, 12, 21, 22, 25, 111, 0};
  const unsigned russian[] = {0, 1, 2, 2, 2, 0, 1, 2, 2, 2};
  const unsigned polish[] = {0, 1, 2, 2, 2, 2, 1, 2, 2, 2};
  for (std::size_t i = 0; i < std::size(counts); ++i) {
    EXPECT_EQ(plural_category(languages()[kRussian].plural_rule, counts[i]), russian[i]) << counts[i];
    EXPECT_EQ(plural_category(languages()[kPolish].plural_rule, counts[i]), polish[i]) << counts[i];
    EXPECT_EQ(plural_category(languages()[kRussian].plural_rule, -counts[i]), russian[i]) << -counts[i];
  }
  auto french = languages()[kFrench].plural_rule;
  EXPECT_EQ(plural_category(french, 0), 0u);
  EXPECT_EQ(plural_category(french, 1), 0u);
  EXPECT_EQ(plural_category(french, 2), 1u);
  EXPECT_EQ(plural_category(PluralRule::OneOther, 0), 1u);
  EXPECT_EQ(plural_category(PluralRule::OneFewMany, INT64_MIN), 2u);
}

TEST_F(TranslationTest, PluralFormsByCount) {
  constexpr std::string_view kUnread = "{n} unread notification|{n} unread notifications";
  for (std::int64_t n : {0, 2, -1}) EXPECT_EQ(translate_plural(kEnglish, n, kUnread), "{n} unread notifications");
  EXPECT_EQ(translate_plural(kEnglish, 1, kUnread), "{n} unread notification");
  EXPECT_EQ(translate_plural(kEnglish, 1, "No bar"), "No bar");

  replace_translation_document(kRussian, R"j({"two|forms": ["одна", "две"], "text|texts": "текст", "none|nones": [7]})j");
  EXPECT_EQ(translate_plural(kRussian, 1, "two|forms"), "одна");
  EXPECT_EQ(translate_plural(kRussian, 5, "two|forms"), "две");  // category 2 takes the last form
  EXPECT_EQ(translate_plural(kRussian, 5, "text|texts"), "текст");
  EXPECT_EQ(translate_plural(kRussian, 5, "none|nones"), "nones");
  EXPECT_EQ(translate_plural(kRussian, 5, "missing|missings"), "missings");
}

TEST(PlaceholderFilling, BracesAndNames) {
  struct Case {
    const char* tmpl;
    const char* filled;
  } cases[] = {
      {"{{x}}", "{x}"},
      {"{{name}} is {name}", "{name} is Steve"},
      {"{unknown} left", "{unknown} left"},
      {"ends with {", "ends with {"},
      {"a } b", "a } b"},
      {"{name} and {name}", "Steve and Steve"},
      {"{n}{name}", "3Steve"},
      {"{a{name}", "{a{name}"},
      {"{}", "{}"},
      {"Match system ({language})", "Match system (Deutsch)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_placeholders(c.tmpl, {{"name", "Steve"}, {"n", 3}, {"language", "Deutsch"}, {"name", "Alex"}}),
              c.filled)
        << c.tmpl;
  EXPECT_EQ(format_placeholders("{x} {y} {z}", {{"x", 2.5}, {"y", true}, {"z", std::uint64_t{18446744073709551615ULL}}}),
            "2.5 true 18446744073709551615");
}

TEST(LanguageChoice, CodesEnvironmentAndLocale) {
  EXPECT_EQ(parse_language_code("DE"), 1u);
  EXPECT_EQ(parse_language_code("PT-br"), kPortuguese);
  EXPECT_FALSE(parse_language_code("pt"));
  EXPECT_FALSE(parse_language_code("deu"));

  auto chosen = [](FakeEnvironment env, const Json* ui) {
    choose_ui_language(ui, env);
    auto language = current_language();
    set_current_language(kEnglish);
    return language;
  };
  Json ui_french = {{"lang", "fr"}}, ui_other = {{"lang", "system"}};
  EXPECT_EQ(chosen({{"TARVIK_LANG", "DE"}}, &ui_french), kGerman);
  EXPECT_EQ(chosen({{"TARVIK_LANG", "PT-br"}}, nullptr), kPortuguese);
  EXPECT_EQ(chosen({{"TARVIK_LANG", "pt"}}, &ui_french), kFrench);
  EXPECT_EQ(chosen({{"TARVIK_LANG", "d\xff"}}, &ui_french), kFrench);
  EXPECT_EQ(chosen({}, &ui_other), windows_language());

  struct Case {
    FakeEnvironment env;
    std::optional<std::size_t> language;
  } cases[] = {
      {{{"LANG", "pt_PT.UTF-8"}}, kPortuguese},
      {{{"LANG", "pt_BR"}}, kPortuguese},
      {{{"LANGUAGE", "de:en"}, {"LANG", "fr_FR.UTF-8"}}, kGerman},
      {{{"LANGUAGE", ""}, {"LC_ALL", "ru_RU@latin"}, {"LANG", "de_DE"}}, kRussian},
      {{{"LC_MESSAGES", "pl_PL"}, {"LANG", "de_DE"}}, kPolish},
      {{{"LANG", "C"}}, std::nullopt},
      {{{"LANG", "ja_JP.UTF-8"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(detect_windows_language(c.env), c.language);
}

TEST_F(TranslationTest, LanguageOptionLabels) {
  replace_translation_document(kGerman, R"j({"Match system ({language})": "Wie das System ({language})"})j");
  auto system_name = std::string(languages()[windows_language()].own_name);
  for (std::size_t language : {kEnglish, kGerman}) {
    set_current_language(language);
    EXPECT_EQ(language_option_label("de"), "Deutsch");
    EXPECT_EQ(language_option_label("pt-BR"), "Português (Brasil)");
  }
  set_current_language(kEnglish);
  EXPECT_EQ(language_option_label("DE"), "Match system (" + system_name + ")");
  EXPECT_EQ(language_option_label(""), "Match system (" + system_name + ")");
  set_current_language(kGerman);
  EXPECT_EQ(language_option_label("pt-br"), "Wie das System (" + system_name + ")");
}

TEST_F(TranslationTest, MessageCodes) {
  auto resolve = [](std::size_t language, const char* text) { return resolve_localized_text(language, Json::parse(text)); };
  EXPECT_EQ(resolve(kEnglish, R"j({"code": "doctor.duplicate", "args": {"name": "Sodium", "n": 2}})j"),
            "Sodium is installed 2 times");
  EXPECT_EQ(resolve(kEnglish, R"j({"code": "doctor.duplicate", "args": {"name": "Sodium", "n": "1"}})j"),
            "Sodium is installed 1 time");
  EXPECT_EQ(resolve(kEnglish, R"j({"code": "doctor.duplicate", "args": {"name": "Sodium", "n": "+1"}})j"),
            "Sodium is installed +1 time");
  for (const char* n : {"1.5", "\"+-1\"", "\" 1\"", "\"99999999999999999999\""})
    EXPECT_EQ(resolve(kEnglish, (std::string(R"j({"code": "doctor.duplicate", "args": {"name": "X", "n": )j") + n + "}}").c_str()),
              std::string("X is installed ") + (n[0] == '"' ? std::string(n + 1, std::strlen(n) - 2) : n) + " times")
        << n;
  EXPECT_EQ(resolve(kEnglish, R"j({"code": "doctor.duplicate", "args": {"name": "X"}})j"), "X is installed {n} times");
  EXPECT_EQ(resolve(kEnglish, R"j({"code": "phase.client.download"})j"), "Downloading Tarvik for Minecraft {version}");
  EXPECT_EQ(resolve(kEnglish, R"j({"code": "text", "args": {"text": [1, true, null]}})j"), "[1,true,null]");
  EXPECT_EQ(resolve(kEnglish, R"j({"code": "text", "args": {"text": {"say": 3}}})j"), "{text}");
  for (const char* none : {R"j({"code": "no.such.code"})j", R"j({"args": {}})j", R"j("text")j", R"j({"code": 1})j"})
    EXPECT_FALSE(resolve(kEnglish, none)) << none;

  replace_translation_document(kGerman, R"j({"Try again": "Erneut versuchen", "Checking fair play": "Fair Play prüfen",
      "{name} is installed {n} time|{name} is installed {n} times": ["{name} ist {n}-mal installiert", "{name} ist {n}-mal installiert (mehrfach)"]})j");
  EXPECT_EQ(resolve(kGerman, R"j({"code": "text", "args": {"text": {"say": "Try again"}}})j"), "Erneut versuchen");
  EXPECT_EQ(resolve(kEnglish, R"j({"code": "text", "args": {"text": {"say": "Try again"}}})j"), "Try again");
  EXPECT_EQ(resolve(kGerman, R"j({"code": "text", "args": {"text": {"say": "Untranslated"}}})j"), "Untranslated");
  EXPECT_EQ(resolve(kGerman, R"j({"code": "phase.fair-play"})j"), "Fair Play prüfen");
  EXPECT_EQ(resolve(kGerman, R"j({"code": "doctor.duplicate", "args": {"name": "Iris", "n": 1}})j"), "Iris ist 1-mal installiert");
  EXPECT_EQ(resolve(kGerman, R"j({"code": "text", "args": {"text": {"code": "phase.fair-play"}}})j"), "Fair Play prüfen");
}

TEST_F(TranslationTest, NestedMessagesStopAtDepthEight) {
  auto nested = [](int levels) {
    Json inner = {{"code", "text"}, {"args", {{"text", "deep"}}}};
    for (int i = 1; i < levels; ++i) inner = Json{{"code", "text"}, {"args", {{"text", std::move(inner)}}}};
    return inner;
  };
  EXPECT_EQ(resolve_localized_text(kEnglish, nested(8)), "deep");
  EXPECT_EQ(resolve_localized_text(kEnglish, nested(9)), "{text}");
  EXPECT_EQ(resolve_localized_text(kEnglish, nested(10000)), "{text}");
}

}  // namespace
}  // namespace tarvik::app
