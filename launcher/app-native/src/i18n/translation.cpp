#include "i18n/translation.h"

#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>

#include "i18n/translation_documents.h"
#include "tarvik/platform/ui_language.h"
#include "tarvik/random.h"
#include "tarvik/text.h"
#include "tarvik/words.h"

namespace tarvik::app {

namespace {

constexpr std::array<Language, kLanguageCount> kLanguages{{
    {"en", "English", PluralRule::OneOther, true},
    {"de", "Deutsch", PluralRule::OneOther, true},
    {"es", "Español", PluralRule::OneOther, true},
    {"fr", "Français", PluralRule::ZeroOneOther, true},
    {"it", "Italiano", PluralRule::OneOther, true},
    {"pl", "Polski", PluralRule::OneFewMany, true},
    {"pt-BR", "Português (Brasil)", PluralRule::ZeroOneOther, true},
    {"ru", "Русский", PluralRule::OneEndsFewMany, false},
    {"tr", "Türkçe", PluralRule::OneOther, true},
}};

// Nested message arguments deeper than this give no text.
constexpr int kMaxMessageDepth = 8;

constexpr std::string_view kMatchSystem = "Match system ({language})";

// SipHash-1-3 with a key from the system's random source.
struct HashKey {
  std::uint64_t k0 = 0x736f6d6570736575ULL;
  std::uint64_t k1 = 0x646f72616e646f6dULL;
  HashKey() {
    std::uint64_t k[2];
    if (system_random(k, sizeof k)) {
      k0 = k[0];
      k1 = k[1];
    }
  }
};
const HashKey kHashKey;

inline std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

inline void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1;
  v1 = rotl(v1, 13);
  v1 ^= v0;
  v0 = rotl(v0, 32);
  v2 += v3;
  v3 = rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = rotl(v1, 17);
  v1 ^= v2;
  v2 = rotl(v2, 32);
}

std::uint64_t siphash13(std::string_view s, std::uint64_t k0, std::uint64_t k1) {
  std::uint64_t v0 = 0x736f6d6570736575ULL ^ k0, v1 = 0x646f72616e646f6dULL ^ k1;
  std::uint64_t v2 = 0x6c7967656e657261ULL ^ k0, v3 = 0x7465646279746573ULL ^ k1;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t n = s.size(), whole = n & ~std::size_t{7};
  for (std::size_t i = 0; i < whole; i += 8) {
    std::uint64_t m;
    std::memcpy(&m, p + i, 8);  // little-endian hosts only, like the rest of the launcher
    v3 ^= m;
    sip_round(v0, v1, v2, v3);
    v0 ^= m;
  }
  std::uint64_t b = std::uint64_t(n) << 56;
  for (std::size_t i = whole; i < n; ++i) b |= std::uint64_t(p[i]) << (8 * (i - whole));
  v3 ^= b;
  sip_round(v0, v1, v2, v3);
  v0 ^= b;
  v2 ^= 0xff;
  sip_round(v0, v1, v2, v3);
  sip_round(v0, v1, v2, v3);
  sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

// One cell per language, filled on first use; tables are only read once published.
struct TableCell {
  std::atomic<const TranslationTable*> table{nullptr};
  std::mutex build;
  std::optional<std::string> document;  // a test's replacement, under `build`
  std::vector<std::unique_ptr<TranslationTable>> kept;  // every table built, under `build`
};
std::array<TableCell, kLanguageCount> g_cells;

std::atomic<std::size_t> g_current_language{kEnglish};

const TranslationTable& table_of(std::size_t language) {
  auto& cell = g_cells[language];
  if (auto* t = cell.table.load(std::memory_order_acquire)) return *t;
  std::lock_guard lock(cell.build);
  if (auto* t = cell.table.load(std::memory_order_acquire)) return *t;
  auto table = std::make_unique<TranslationTable>(
      cell.document ? parse_translation_document(*cell.document) : parse_translation_table(language));
  const TranslationTable* published = table.get();
  cell.kept.push_back(std::move(table));
  cell.table.store(published, std::memory_order_release);
  return *published;
}

const Translation* find_entry(std::size_t language, std::string_view source) {
  if (language == kEnglish || language >= kLanguageCount) return nullptr;
  const auto& table = table_of(language);
  if (table.empty()) return nullptr;
  auto it = table.find(source);
  return it == table.end() ? nullptr : &it->second;
}

// "@word:Text" shows "Text"; "@word" without a colon shows whole.
std::string_view without_context(std::string_view source) {
  if (source.empty() || source.front() != '@') return source;
  auto colon = source.find(':', 1);
  return colon == std::string_view::npos ? source : source.substr(colon + 1);
}

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A signed 64-bit decimal integer with an optional sign and digits only.
std::optional<std::int64_t> parse_count(std::string_view text) {
  bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::string> resolve_at_depth(std::size_t language, const Json& value, int depth);

std::optional<std::string> argument_text(const Json* args, std::size_t language, std::string_view name, int depth) {
  if (!args || !args->is_object()) return std::nullopt;
  auto it = args->find(name);
  if (it == args->end() || it->is_null()) return std::nullopt;
  const Json& arg = *it;
  if (arg.is_string()) return arg.get<std::string>();
  if (arg.is_object()) {
    if (auto say = arg.find("say"); say != arg.end()) {
      if (!say->is_string()) return std::nullopt;
      const auto& phrase = say->get_ref<const std::string&>();
      if (auto translated = lookup_translation(language, phrase)) return std::string(*translated);
      return phrase;
    }
    if (depth >= kMaxMessageDepth) return std::nullopt;
    return resolve_at_depth(language, arg, depth + 1);
  }
  return to_compact(arg);
}

std::optional<std::string> resolve_at_depth(std::size_t language, const Json& value, int depth) {
  if (!value.is_object()) return std::nullopt;
  auto code = value.find("code");
  if (code == value.end() || !code->is_string()) return std::nullopt;
  auto english = message_template(code->get_ref<const std::string&>());
  if (!english) return std::nullopt;
  const Json* args = nullptr;
  if (auto a = value.find("args"); a != value.end() && a->is_object()) args = &*a;

  std::string_view tmpl;
  if (english->find('|') != std::string_view::npos) {
    std::int64_t count = 0;
    if (auto n = argument_text(args, language, "n", depth))
      if (auto parsed = parse_count(*n)) count = *parsed;
    tmpl = translate_plural(language, count, *english);
  } else if (auto translated = lookup_translation(language, *english)) {
    tmpl = *translated;
  } else {
    tmpl = without_context(*english);
  }
  return fill_text_placeholders(tmpl, [&](std::string_view name) { return argument_text(args, language, name, depth); });
}

}  // namespace

std::span<const Language, kLanguageCount> languages() { return kLanguages; }

unsigned plural_category(PluralRule rule, std::int64_t count) {
  std::uint64_t m = count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
  auto m10 = m % 10, m100 = m % 100;
  bool few = m10 >= 2 && m10 <= 4 && !(m100 >= 12 && m100 <= 14);
  switch (rule) {
    case PluralRule::OneOther: return m == 1 ? 0 : 1;
    case PluralRule::ZeroOneOther: return m <= 1 ? 0 : 1;
    case PluralRule::OneEndsFewMany: return m10 == 1 && m100 != 11 ? 0 : few ? 1 : 2;
    case PluralRule::OneFewMany: return m == 1 ? 0 : few ? 1 : 2;
  }
  return 1;
}

std::size_t TextHash::operator()(std::string_view s) const noexcept {
  return static_cast<std::size_t>(siphash13(s, kHashKey.k0, kHashKey.k1));
}

TranslationTable parse_translation_document(std::string_view document) {
  TranslationTable table;
  auto doc = parse_json(document);
  if (!doc || !doc->is_object()) return table;
  table.reserve(doc->size());
  for (auto& [key, value] : doc->items()) {
    if (value.is_string()) {
      auto& text = value.get_ref<std::string&>();
      if (!text.empty()) table.insert_or_assign(key, std::move(text));
    } else if (value.is_array()) {
      std::vector<std::string> forms;
      for (auto& element : value)
        if (element.is_string()) forms.push_back(std::move(element.get_ref<std::string&>()));
      if (!forms.empty()) table.insert_or_assign(key, std::move(forms));
    }
  }
  return table;
}

std::string_view translation_document(std::size_t language) {
  if (language == kEnglish || language >= kLanguageCount) return "{}";
  return built_in_translation_document(kLanguages[language].code);
}

TranslationTable parse_translation_table(std::size_t language) {
  return parse_translation_document(translation_document(language));
}

void replace_translation_document(std::size_t language, std::string document) {
  if (language >= kLanguageCount) return;
  auto& cell = g_cells[language];
  std::lock_guard lock(cell.build);
  cell.document = std::move(document);
  cell.table.store(nullptr, std::memory_order_release);
}

std::optional<std::string_view> lookup_translation(std::size_t language, std::string_view source) {
  const auto* entry = find_entry(language, source);
  if (!entry) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(entry)) return *text;
  const auto& forms = std::get<std::vector<std::string>>(*entry);
  if (forms.empty()) return std::nullopt;
  return forms.back();
}

std::optional<std::size_t> parse_language_code(std::string_view code) {
  for (std::size_t i = 0; i < kLanguageCount; ++i)
    if (equals_ascii_nocase(code, kLanguages[i].code)) return i;
  return std::nullopt;
}

std::optional<std::size_t> language_of_locale(std::string_view part) {
  if (equals_ascii_nocase(part, "pt")) return 6;
  if (part.size() != 2) return std::nullopt;
  return parse_language_code(part);
}

std::optional<std::size_t> detect_windows_language(const Environment& env) {
  auto part = user_ui_language(env);
  if (!part) return std::nullopt;
  return language_of_locale(*part);
}

std::optional<std::size_t> detect_windows_language() { return detect_windows_language(SystemEnvironment{}); }

std::size_t windows_language() {
  static const std::size_t language = detect_windows_language().value_or(kEnglish);
  return language;
}

void choose_ui_language(const Json* ui, const Environment& env) {
  std::optional<std::size_t> chosen;
  if (auto forced = env.get("TARVIK_LANG"); forced && is_valid_utf8(*forced)) chosen = parse_language_code(*forced);
  if (!chosen && ui && ui->is_object())
    if (auto lang = ui->find("lang"); lang != ui->end() && lang->is_string())
      chosen = parse_language_code(lang->get_ref<const std::string&>());
  g_current_language.store(chosen.value_or(windows_language()), std::memory_order_relaxed);
}

void choose_ui_language(const Json* ui) { choose_ui_language(ui, SystemEnvironment{}); }

std::size_t current_language() { return g_current_language.load(std::memory_order_relaxed); }

void set_current_language(std::size_t language) {
  if (language < kLanguageCount) g_current_language.store(language, std::memory_order_relaxed);
}

std::string_view translate(std::string_view source) {
  if (auto translated = lookup_translation(current_language(), source)) return *translated;
  return without_context(source);
}

std::string translate_to_string(std::string_view source) { return std::string(translate(source)); }

std::string_view translate_plural(std::size_t language, std::int64_t count, std::string_view source) {
  if (const auto* entry = find_entry(language, source)) {
    if (const auto* text = std::get_if<std::string>(entry)) return *text;
    const auto& forms = std::get<std::vector<std::string>>(*entry);
    if (!forms.empty()) {
      std::size_t category = plural_category(kLanguages[language].plural_rule, count);
      return forms[std::min(category, forms.size() - 1)];
    }
  }
  auto bar = source.find('|');
  if (bar == std::string_view::npos) return source;
  return count == 1 ? source.substr(0, bar) : source.substr(bar + 1);
}

PlaceholderArg::PlaceholderArg(std::string_view n, double v) : name(n) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  value.assign(buf, ec == std::errc{} ? end : buf);
}

std::string format_placeholders(std::string_view tmpl, std::span<const PlaceholderArg> args) {
  std::string out;
  out.reserve(tmpl.size() + 16);
  std::size_t i = 0;
  while (i < tmpl.size()) {
    auto brace = tmpl.find_first_of("{}", i);
    if (brace == std::string_view::npos) {
      out.append(tmpl.substr(i));
      break;
    }
    out.append(tmpl.substr(i, brace - i));
    i = brace;
    bool doubled = i + 1 < tmpl.size() && tmpl[i + 1] == tmpl[i];
    if (doubled) {
      out += tmpl[i];
      i += 2;
      continue;
    }
    if (tmpl[i] == '}') {
      out += '}';
      ++i;
      continue;
    }
    auto close = tmpl.find('}', i + 1);
    if (close == std::string_view::npos) {
      out += '{';
      ++i;
      continue;
    }
    auto name = tmpl.substr(i + 1, close - i - 1);
    const PlaceholderArg* match = nullptr;
    for (const auto& arg : args)
      if (arg.name == name) {
        match = &arg;
        break;
      }
    if (match) out += match->value;
    else out.append(tmpl.substr(i, close - i + 1));
    i = close + 1;
  }
  return out;
}

std::string format_placeholders(std::string_view tmpl, std::initializer_list<PlaceholderArg> args) {
  return format_placeholders(tmpl, std::span<const PlaceholderArg>(args.begin(), args.size()));
}

std::optional<std::string> resolve_localized_text(std::size_t language, const Json& value) {
  return resolve_at_depth(language, value, 1);
}

std::optional<std::string> localized_text_arg(const Json* args, std::size_t language, std::string_view name) {
  return argument_text(args, language, name, 1);
}

std::string language_option_label(std::string_view code) {
  for (const auto& language : kLanguages)
    if (language.code == code) return std::string(language.own_name);
  auto tmpl = lookup_translation(current_language(), kMatchSystem).value_or(kMatchSystem);
  return format_placeholders(tmpl, {{"language", kLanguages[windows_language()].own_name}});
}

}  // namespace tarvik::app
