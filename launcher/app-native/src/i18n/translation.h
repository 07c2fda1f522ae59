#pragma once
// Texts in the player's language. Every text is written in English where it is used and
// that English text is its key ("source text"). Plural source texts join the singular and
// plural with "|"; a source text that needs a context starts with "@word:". Tables are
// built from each language's document on the first lookup in that language and kept until
// the process ends; lookups borrow from them.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "tarvik/json_io.h"
#include "tarvik/platform/known_folders.h"

namespace tarvik::app {

// How a count picks its plural form; the values are the categories' positions in a list.
enum class PluralRule : std::uint8_t {
  OneOther = 0,         // 1 | other
  ZeroOneOther = 1,     // 0 and 1 | other
  OneEndsFewMany = 2,   // ..1 (not 11) | ..2-4 (not 12-14) | other
  OneFewMany = 3,       // 1 | ..2-4 (not 12-14) | other
};

struct Language {
  std::string_view code;
  std::string_view own_name;  // the language's name for itself
  PluralRule plural_rule;
  bool pixel_headings;  // titles may keep the pixel heading font
};

inline constexpr std::size_t kLanguageCount = 9;
inline constexpr std::size_t kEnglish = 0;
// en, de, es, fr, it, pl, pt-BR, ru, tr: the position is the language index used everywhere.
std::span<const Language, kLanguageCount> languages();

// The category (0, 1 or 2) of a count under a rule; the count is taken by its magnitude.
unsigned plural_category(PluralRule rule, std::int64_t count);

// A table entry: one text, or the plural forms in category order (never empty).
using Translation = std::variant<std::string, std::vector<std::string>>;

// The source texts of one language and their translations, in one block of text with an
// open-addressing index keyed by a randomly seeded hash. A lookup reads one index slot and
// the key's bytes; the texts it gives borrow from the table.
class TranslationTable {
 public:
  // What a lookup finds: a text entry's text (forms 0), or a plural entry's last form and
  // the number of its forms.
  struct Entry {
    std::string_view text;
    std::uint32_t forms = 0;
    std::uint32_t first_form = 0;
  };

  std::optional<Entry> find(std::string_view key) const;
  // Form i (below entry.forms) of a plural entry.
  std::string_view form(const Entry& entry, std::size_t i) const;
  // An owned copy of an entry, for inspection.
  std::optional<Translation> get(std::string_view key) const;
  std::size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }

  // Building: a later value of a key replaces the earlier one; erase hides the key.
  void reserve(std::size_t entries);
  void insert_or_assign(std::string_view key, std::string_view text);
  void insert_or_assign(std::string_view key, const std::vector<std::string>& forms);
  void erase(std::string_view key);

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t key_offset = 0, key_length = 0;
    std::uint32_t text_offset = 0, text_length = 0;
    std::uint16_t forms = 0;
    bool used = false, live = false;
    std::uint32_t first_form = 0;
  };  // 32 bytes: two to a cache line
  Slot* slot_for(std::string_view key, std::uint64_t hash);
  const Slot* find_slot(std::string_view key) const;
  Slot& claim(std::string_view key);
  std::uint32_t store(std::string_view text);
  void grow();

  std::string texts_;  // every key and text, back to back
  std::vector<std::pair<std::uint32_t, std::uint32_t>> form_spans_;  // offset and length in texts_
  std::vector<Slot> slots_;  // a power of two, at most half used
  std::size_t used_ = 0, live_ = 0;
};

// Builds a table from a translation document (a JSON object of source texts to a string or
// an array of strings). Empty strings, other kinds and arrays without strings are left
// out; an invalid document gives an empty table.
TranslationTable parse_translation_document(std::string_view document);
// The table of a language from its built-in document.
TranslationTable parse_translation_table(std::size_t language);
// The built-in document of a language ("{}" for English).
std::string_view translation_document(std::size_t language);
// For tests: replaces a language's document; its table is built again on the next lookup.
// Earlier tables stay alive, so texts borrowed from them stay valid.
void replace_translation_document(std::size_t language, std::string document);

// The raw lookup: a text entry's text, a plural entry's last form, or nothing.
std::optional<std::string_view> lookup_translation(std::size_t language, std::string_view source);

// The language index of a code: "en", "de", ... (ASCII case ignored) and "pt-BR" (any case).
std::optional<std::size_t> parse_language_code(std::string_view code);

// The language of the user's desktop from a locale language part ("de", "pt", "c", ...):
// one of the nine, Portuguese of any region as "pt-BR", anything else nothing.
std::optional<std::size_t> language_of_locale(std::string_view language_part);
// The desktop language read through the platform layer.
std::optional<std::size_t> detect_windows_language(const Environment& env);
std::optional<std::size_t> detect_windows_language();
// The desktop language, worked out once per process; English when it is not one of the nine.
std::size_t windows_language();

// Sets the current language: TARVIK_LANG when it names a language, else the "lang" member
// of the settings' "ui" object, else the desktop language.
void choose_ui_language(const Json* ui = nullptr);
void choose_ui_language(const Json* ui, const Environment& env);
std::size_t current_language();
// For tests: sets the current language directly.
void set_current_language(std::size_t language);

// The text to show for a source text in the current language: the translation, else the
// source without its "@context:" prefix.
std::string_view translate(std::string_view source);
std::string translate_to_string(std::string_view source);

// The form of a plural source text ("one|other") for a count; placeholders not yet filled.
std::string_view translate_plural(std::size_t language, std::int64_t count, std::string_view source);

// One named value for a placeholder, in its display form.
struct PlaceholderArg {
  PlaceholderArg(std::string_view n, std::string_view v) : name(n), value(v) {}
  PlaceholderArg(std::string_view n, const char* v) : name(n), value(v) {}
  PlaceholderArg(std::string_view n, const std::string& v) : name(n), value(v) {}
  PlaceholderArg(std::string_view n, std::string&& v) : name(n), value(std::move(v)) {}
  PlaceholderArg(std::string_view n, bool v) : name(n), value(v ? "true" : "false") {}
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  PlaceholderArg(std::string_view n, T v) : name(n), value(std::to_string(v)) {}
  PlaceholderArg(std::string_view n, double v);

  std::string_view name;
  std::string value;
};

// Fills "{name}" placeholders with the first argument of that name. "{{" and "}}" give
// single braces; a placeholder no argument names stays with its braces; a "{" without a
// later "}" and a lone "}" are copied.
std::string format_placeholders(std::string_view tmpl, std::span<const PlaceholderArg> args);
std::string format_placeholders(std::string_view tmpl, std::initializer_list<PlaceholderArg> args);

// The text of a message sent by the back end ({"code": ..., "args": {...}}) in a language,
// or nothing when it is not one or its code is unknown.
std::optional<std::string> resolve_localized_text(std::size_t language, const Json& value);
// The display text of one argument of such a message, or nothing (the placeholder stays).
std::optional<std::string> localized_text_arg(const Json* args, std::size_t language, std::string_view name);

// The label of one choice of the language pickers: a language's own name for one of the
// nine codes (exact case), else "Match system ({language})" in the current language.
std::string language_option_label(std::string_view code);

}  // namespace tarvik::app
