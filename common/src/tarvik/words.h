#pragma once
// Message codes: the built-in English templates that texts sent as a code with named
// arguments are made from, and the placeholder filler that renders them. The back end
// renders them in English; the user interface translates the template first.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvik {

struct MessageCode {
  std::string_view code;
  // "{name}" placeholders; a template with two grammatical forms holds the singular,
  // "|" and the plural.
  std::string_view english;
};

// The table of codes in its fixed order; codes are unique.
std::span<const MessageCode> message_codes();

// The English template of a code (compared byte for byte), or nothing for an unknown code.
std::optional<std::string_view> message_template(std::string_view code);

// Gives the text for a placeholder name, or nothing to leave the placeholder as written.
using PlaceholderResolver = std::function<std::optional<std::string>(std::string_view name)>;

// Replaces each "{name}" of the template by what the resolver gives for the name (everything
// between the "{" and the first "}" after it, possibly empty or holding another "{").
// Unresolved placeholders stay with their braces; a "{" without a later "}" ends the
// filling and the rest is copied. Inserted texts are not scanned again. There are no
// "{{" or "}}" escapes.
std::string fill_text_placeholders(std::string_view tmpl, const PlaceholderResolver& resolve);

}  // namespace tarvik
