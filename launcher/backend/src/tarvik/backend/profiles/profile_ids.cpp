#include "tarvik/backend/profiles/profile_ids.h"

#include <algorithm>

#include <cctype>

#include "tarvik/text.h"
#include "tarvik/uuid.h"

namespace tarvik {

Status validate_profile_id(std::string_view id) {
  if (id.size() != 36) return fail(400, kInvalidProfileSettings);  // most folder entries end here
  auto canonical = parse_uuid(id);
  if (!canonical || id.size() != 36 || *canonical != id) return fail(400, kInvalidProfileSettings);
  return {};
}

Result<std::string> validate_profile_name(std::string_view name) {
  // Printable ASCII (the usual name) needs no decoding: only spaces can be trimmed.
  if (std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c <= 0x7E; })) {
    const auto b = name.find_first_not_of(' ');
    if (b == std::string_view::npos) return fail(400, kInvalidProfileSettings);
    const std::string_view trimmed = name.substr(b, name.find_last_not_of(' ') - b + 1);
    if (trimmed.size() > 48) return fail(400, kInvalidProfileSettings);
    return std::string(trimmed);
  }
  bool valid = true;
  auto cps = utf8_decode_lossy(name, &valid);
  if (!valid) return fail(400, kInvalidProfileSettings);
  std::size_t b = 0, e = cps.size();
  while (b < e && is_unicode_whitespace(cps[b])) ++b;
  while (e > b && is_unicode_whitespace(cps[e - 1])) --e;
  if (e == b || e - b > 48) return fail(400, kInvalidProfileSettings);
  for (std::size_t i = b; i < e; ++i)
    if (cps[i] < 32 || (cps[i] >= 127 && cps[i] <= 159)) return fail(400, kInvalidProfileSettings);
  return utf8_encode(std::u32string_view(cps).substr(b, e - b));
}

std::size_t check_version_text(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (!(std::isalnum(c) || c == '.' || c == '_' || c == '-')) return i;
  }
  return std::string_view::npos;
}

Status read_profile_summary(const Json& document, std::string_view expected_id) {
  auto unsafe = [] { return fail(500, kProfileFilesUnsafe); };
  if (!document.is_object()) return unsafe();
  auto id = json_text(document, "id");
  if (!id || *id != expected_id) return unsafe();
  auto name = json_text(document, "name");
  if (!name) return unsafe();
  auto checked = validate_profile_name(*name);
  if (!checked) return checked.failure();
  auto version = json_text(document, "mcVersion");
  if (!version || version->empty() || version->size() > 128 || check_version_text(*version) != std::string::npos)
    return unsafe();
  return {};
}

}  // namespace tarvik
