#include "home/profile_names.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "app/notices.h"
#include "i18n/translation.h"
#include "tarvik/text.h"
#include "toasts/toast_views.h"

namespace tarvik::app {
namespace {

std::vector<std::uint64_t> version_numbers(std::string_view text) {
  std::vector<std::uint64_t> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const std::string_view part = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    out.push_back(ec == std::errc{} && end == part.data() + part.size() ? n : 0);
    if (dot == std::string_view::npos) return out;
    start = dot + 1;
  }
}

// Byte offsets of the characters of a UTF-8 text.
std::vector<std::size_t> char_offsets(std::string_view text) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) out.push_back(i);
  return out;
}

}  // namespace

void sort_game_versions(std::vector<std::string>& versions) {
  std::stable_sort(versions.begin(), versions.end(), [](const std::string& a, const std::string& b) {
    const auto x = version_numbers(a);
    const auto y = version_numbers(b);
    return std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end());
  });
}

std::string version_profile_name(const std::vector<ProfileEntry>& profiles, std::string_view version) {
  const std::string base = "Minecraft " + std::string(version);
  auto taken = [&](const std::string& name) {
    return std::any_of(profiles.begin(), profiles.end(), [&](const ProfileEntry& p) { return p.name == name; });
  };
  std::string name = base;
  for (std::uint64_t n = 2; taken(name); ++n) name = base + " (" + std::to_string(n) + ")";
  return name;
}

std::string next_profile_copy_name(std::string_view name) {
  const std::string_view pattern = translate("{profile} copy");
  const std::size_t extra = char_count(pattern) > 9 ? char_count(pattern) - 9 : 0;
  const std::size_t room = extra <= 39 ? 48 - extra : 8;
  const std::string whole = trim_unicode(name);
  std::string_view t = whole;
  const auto offsets = char_offsets(t);
  if (offsets.size() > room) {
    t = t.substr(0, offsets[room]);
    const auto space = t.rfind(' ');
    if (space != std::string_view::npos) {
      const auto position = static_cast<std::size_t>(std::lower_bound(offsets.begin(), offsets.end(), space) - offsets.begin());
      if (position >= room / 2.0) t = t.substr(0, space);
    }
  }
  constexpr std::string_view kEnDash = "\xE2\x80\x93";
  while (!t.empty()) {
    const char last = t.back();
    if (last == ' ' || last == '\t' || last == '\n' || last == '\r' || last == '\f' || last == '\v' || last == ',' ||
        last == ';' || last == ':' || last == '-') {
      t.remove_suffix(1);
    } else if (t.ends_with(kEnDash)) {
      t.remove_suffix(kEnDash.size());
    } else {
      break;
    }
  }
  if (t.empty()) return profile_copy_text();
  return format_placeholders(pattern, {{"profile", t}});
}

std::string first_characters(std::string_view text, std::size_t limit) {
  std::size_t i = 0;
  for (std::size_t n = 0; i < text.size() && n < limit; ++n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return std::string(text.substr(0, i));
}

}  // namespace tarvik::app
