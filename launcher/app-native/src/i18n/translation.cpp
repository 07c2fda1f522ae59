#include "i18n/translation.h"

#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>

#include "i18n/translation_documents.h"
#include "tarvik/platform/ui_language.h"
#include "tarvik/json_string.h"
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

// A multiply-mix string hash keyed from the system's random source. Keys are the launcher's
// own source texts, so it needs speed (a lookup per text per frame) more than resistance to
// chosen keys.
struct HashKey {
  std::uint64_t k0 = 0x243f6a8885a308d3ULL;
  std::uint64_t k1 = 0x13198a2e03707344ULL;
  HashKey() {
    std::uint64_t k[2];
    if (system_random(k, sizeof k)) {
      k0 = k[0];
      k1 = k[1] | 1;
    }
  }
};
const HashKey kHashKey;

inline std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
  __uint128_t r = static_cast<__uint128_t>(a) * b;
  return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}

inline std::uint64_t load8(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

std::uint64_t keyed_hash(std::string_view s, std::uint64_t k0, std::uint64_t k1) {
  constexpr std::uint64_t kP0 = 0xa0761d6478bd642fULL, kP1 = 0xe7037ed1a0b428dbULL, kP2 = 0x8ebc6af09c88c6e3ULL;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t n = s.size();
  std::uint64_t h = k0 ^ mix(n ^ kP0, k1);
  while (n >= 16) {
    h = mix(load8(p) ^ kP1 ^ h, load8(p + 8) ^ kP2 ^ k1);
    p += 16;
    n -= 16;
  }
  std::uint64_t a = 0, b = 0;
  if (n >= 8) {
    a = load8(p);
    b = load8(p + n - 8);
  } else if (n > 0) {
    for (std::size_t i = 0; i < n; ++i) a |= std::uint64_t(p[i]) << (8 * i);
  }
  h = mix(a ^ kP1 ^ h, b ^ kP2 ^ k1);
  return mix(h ^ kP0, k1 ^ kP1);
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

std::optional<TranslationTable::Entry> find_entry(std::size_t language, std::string_view source) {
  if (language == kEnglish || language >= kLanguageCount) return std::nullopt;
  const auto& table = table_of(language);
  if (table.empty()) return std::nullopt;
  return table.find(source);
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

std::optional<TranslationTable::Entry> TranslationTable::find(std::string_view key) const {
  const Slot* slot = find_slot(key);
  if (!slot || !slot->live) return std::nullopt;
  return Entry{std::string_view(texts_.data() + slot->text_offset, slot->text_length), slot->forms, slot->first_form};
}

std::string_view TranslationTable::form(const Entry& entry, std::size_t i) const {
  auto [offset, length] = form_spans_[entry.first_form + i];
  return {texts_.data() + offset, length};
}

std::optional<Translation> TranslationTable::get(std::string_view key) const {
  auto entry = find(key);
  if (!entry) return std::nullopt;
  if (entry->forms == 0) return Translation(std::string(entry->text));
  std::vector<std::string> forms;
  for (std::size_t i = 0; i < entry->forms; ++i) forms.emplace_back(form(*entry, i));
  return Translation(std::move(forms));
}

void TranslationTable::reserve(std::size_t entries) {
  std::size_t want = 16;
  while (want < entries * 2) want *= 2;
  if (want <= slots_.size()) return;
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(want, Slot{});
  for (const auto& slot : old) {
    if (!slot.used) continue;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slot.hash & mask;; i = (i + 1) & mask)
      if (!slots_[i].used) {
        slots_[i] = slot;
        break;
      }
  }
}

void TranslationTable::grow() { reserve(std::max<std::size_t>(slots_.size(), 8)); }

const TranslationTable::Slot* TranslationTable::find_slot(std::string_view key) const {
  if (slots_.empty()) return nullptr;
  std::uint64_t hash = keyed_hash(key, kHashKey.k0, kHashKey.k1);
  std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (!slot.used) return nullptr;
    if (slot.hash == hash && slot.key_length == key.size() &&
        std::memcmp(texts_.data() + slot.key_offset, key.data(), key.size()) == 0)
      return &slot;
  }
}

std::uint32_t TranslationTable::store(std::string_view text) {
  auto offset = static_cast<std::uint32_t>(texts_.size());
  texts_.append(text);
  return offset;
}

TranslationTable::Slot& TranslationTable::claim(std::string_view key) {
  if ((used_ + 1) * 2 > slots_.size()) grow();
  std::uint64_t hash = keyed_hash(key, kHashKey.k0, kHashKey.k1);
  std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (!slot.used) {
      ++used_;
      slot.used = true;
      slot.hash = hash;
      slot.key_offset = store(key);
      slot.key_length = static_cast<std::uint32_t>(key.size());
      return slot;
    }
    if (slot.hash == hash && slot.key_length == key.size() &&
        std::memcmp(texts_.data() + slot.key_offset, key.data(), key.size()) == 0)
      return slot;
  }
}

void TranslationTable::insert_or_assign(std::string_view key, std::string_view text) {
  Slot& slot = claim(key);
  if (!slot.live) ++live_;
  slot.live = true;
  slot.text_offset = store(text);
  slot.text_length = static_cast<std::uint32_t>(text.size());
  slot.forms = 0;
}

void TranslationTable::insert_or_assign(std::string_view key, const std::vector<std::string>& forms) {
  Slot& slot = claim(key);
  if (!slot.live) ++live_;
  slot.live = true;
  slot.first_form = static_cast<std::uint32_t>(form_spans_.size());
  slot.forms = static_cast<std::uint16_t>(std::min<std::size_t>(forms.size(), 0xffff));
  for (std::size_t i = 0; i < slot.forms; ++i)
    form_spans_.emplace_back(store(forms[i]), static_cast<std::uint32_t>(forms[i].size()));
  slot.text_offset = form_spans_.back().first;
  slot.text_length = form_spans_.back().second;
}

void TranslationTable::erase(std::string_view key) {
  if (slots_.empty()) return;
  const Slot* found = find_slot(key);
  if (!found || !found->live) return;
  const_cast<Slot*>(found)->live = false;
  --live_;
}

namespace {

// A strict JSON reader for translation documents that fills the table as it goes, without
// building a JSON tree: the first use of a language has to stay well within a frame or two.
// Any syntax error, malformed UTF-8 or nesting deeper than kMaxDepth makes the document
// invalid.
class DocumentReader {
 public:
  explicit DocumentReader(std::string_view text) : text_(text), p_(text.data()), end_(text.data() + text.size()) {}

  bool read(TranslationTable& table) {
    skip_space();
    if (!eat('{')) return false;
    skip_space();
    if (!eat('}')) {
      for (;;) {
        std::string key;
        skip_space();
        if (!read_string(&key)) return false;
        skip_space();
        if (!eat(':')) return false;
        skip_space();
        if (!read_member(table, std::move(key))) return false;
        skip_space();
        if (eat(',')) continue;
        if (eat('}')) break;
        return false;
      }
    }
    skip_space();
    return p_ == end_;
  }

 private:
  static constexpr int kMaxDepth = 128;

  bool read_member(TranslationTable& table, std::string key) {
    if (peek() == '"') {
      std::string text;
      if (!read_string(&text)) return false;
      if (text.empty()) table.erase(key);
      else table.insert_or_assign(key, text);
      return true;
    }
    if (peek() == '[') {
      ++p_;
      std::vector<std::string> forms;
      skip_space();
      if (!eat(']')) {
        for (;;) {
          skip_space();
          if (peek() == '"') {
            std::string form;
            if (!read_string(&form)) return false;
            forms.push_back(std::move(form));
          } else if (!skip_value(2)) {
            return false;
          }
          skip_space();
          if (eat(',')) continue;
          if (eat(']')) break;
          return false;
        }
      }
      if (forms.empty()) table.erase(key);
      else table.insert_or_assign(key, forms);
      return true;
    }
    table.erase(key);  // a later value that is left out still replaces an earlier one
    return skip_value(1);
  }

  bool skip_value(int depth) {
    if (depth > kMaxDepth) return false;
    switch (peek()) {
      case '"': return read_string(nullptr);
      case '{':
      case '[': {
        char close = *p_ == '{' ? '}' : ']';
        bool object = *p_ == '{';
        ++p_;
        skip_space();
        if (eat(close)) return true;
        for (;;) {
          skip_space();
          if (object) {
            if (!read_string(nullptr)) return false;
            skip_space();
            if (!eat(':')) return false;
            skip_space();
          }
          if (!skip_value(depth + 1)) return false;
          skip_space();
          if (eat(',')) continue;
          return eat(close);
        }
      }
      case 't': return literal("true");
      case 'f': return literal("false");
      case 'n': return literal("null");
      default: return skip_number();
    }
  }

  bool read_string(std::string* out) {
    if (!eat('"')) return false;
    for (;;) {
      const char* run = p_;
      while (p_ < end_) {
        auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++p_;
      }
      if (out) out->append(run, p_);
      if (p_ == end_) return false;
      auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        std::size_t len = utf8_sequence_length();
        if (len == 0) return false;
        if (out) out->append(p_, len);
        p_ += len;
        continue;
      }
      ++p_;  // backslash
      std::size_t pos = offset();
      if (!read_json_escape(text_, pos, out)) return false;
      p_ = text_.data() + pos;
    }
  }

  // The length of the well-formed UTF-8 sequence at p_, or 0.
  std::size_t utf8_sequence_length() const {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(p_[i]); };
    std::size_t avail = static_cast<std::size_t>(end_ - p_);
    unsigned char c = b(0);
    std::size_t len = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (len == 0 || avail < len) return 0;
    for (std::size_t i = 1; i < len; ++i)
      if ((b(i) & 0xC0) != 0x80) return 0;
    if (c == 0xE0 && b(1) < 0xA0) return 0;   // overlong
    if (c == 0xED && b(1) > 0x9F) return 0;   // surrogate
    if (c == 0xF0 && b(1) < 0x90) return 0;   // overlong
    if (c == 0xF4 && b(1) > 0x8F) return 0;   // above U+10FFFF
    return len;
  }

  bool skip_number() {
    std::size_t pos = offset();
    if (!skip_json_number(text_, pos)) return false;
    p_ = text_.data() + pos;
    return true;
  }

  std::size_t offset() const { return static_cast<std::size_t>(p_ - text_.data()); }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  void skip_space() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }
  char peek() const { return p_ < end_ ? *p_ : '\0'; }
  bool eat(char c) {
    if (p_ < end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return false;
  }

  std::string_view text_;
  const char* p_;
  const char* end_;
};

}  // namespace

TranslationTable parse_translation_document(std::string_view document) {
  TranslationTable table;
  table.reserve(document.size() / 80);
  DocumentReader reader(document);
  if (!reader.read(table)) return {};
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
  auto entry = find_entry(language, source);
  if (!entry) return std::nullopt;
  return entry->text;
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
  if (auto entry = find_entry(language, source)) {
    if (entry->forms == 0) return entry->text;
    std::size_t category = plural_category(kLanguages[language].plural_rule, count);
    return table_of(language).form(*entry, std::min<std::size_t>(category, entry->forms - 1));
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
