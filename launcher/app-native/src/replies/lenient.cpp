#include "replies/lenient.h"

#include <limits>

#include "i18n/translation.h"

namespace tarvik::app {

const Json* json_member(const Json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

const Json* json_list(const Json& value, std::string_view key) {
  const Json* member = json_member(value, key);
  return member && member->is_array() ? member : nullptr;
}

const Json* reply_data_object(const Json& reply) {
  const Json* data = json_member(reply, "data");
  return data && data->is_object() ? data : nullptr;
}

std::string read_text(const Json& obj, std::string_view key, std::string_view fallback) {
  const Json* v = json_member(obj, key);
  return v && v->is_string() ? v->get<std::string>() : std::string(fallback);
}

std::optional<std::string> json_text_entry(const Json& entry) {
  if (!entry.is_string()) return std::nullopt;
  return entry.get<std::string>();
}

std::optional<std::string> read_required_text(const Json& obj, std::string_view key) {
  const Json* v = json_member(obj, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<std::uint64_t> read_whole(const Json& obj, std::string_view key) {
  const Json* v = json_member(obj, key);
  if (!v || !json_is_unsigned_integer(*v)) return std::nullopt;
  return v->is_number_unsigned() ? v->get<std::uint64_t>() : static_cast<std::uint64_t>(v->get<std::int64_t>());
}

std::uint64_t read_whole_or(const Json& obj, std::string_view key, std::uint64_t fallback) {
  return read_whole(obj, key).value_or(fallback);
}

std::int64_t read_signed(const Json& obj, std::string_view key) {
  const Json* v = json_member(obj, key);
  if (!v) return 0;
  if (v->is_number_unsigned()) {
    auto u = v->get<std::uint64_t>();
    return u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? static_cast<std::int64_t>(u) : 0;
  }
  if (v->is_number_integer()) return v->get<std::int64_t>();
  return 0;
}

bool read_flag(const Json& obj, std::string_view key, bool fallback) {
  const Json* v = json_member(obj, key);
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}

double read_number_or(const Json& obj, std::string_view key, double fallback) {
  const Json* v = json_member(obj, key);
  if (!v) return fallback;
  if (v->is_number_unsigned()) return static_cast<double>(v->get<std::uint64_t>());
  if (v->is_number_integer()) return static_cast<double>(v->get<std::int64_t>());
  if (v->is_number_float()) return v->get<double>();
  return fallback;
}

std::string translated_default(std::string_view english) {
  const std::size_t language = current_language();
  if (language != kEnglish)
    if (auto text = lookup_translation(language, english)) return std::string(*text);
  return std::string(english);
}

std::string cut_code_points(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t taken = 0; i < text.size() && taken < count; ++taken) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    std::size_t next = i + 1;
    while (next < text.size() && next < i + len && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    i = next;
  }
  return std::string(text.substr(0, i));
}

}  // namespace tarvik::app
