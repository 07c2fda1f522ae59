#include "tarvik/backend/game_versions.h"

#include <cctype>

#include "tarvik/text.h"

namespace tarvik {

std::vector<std::uint64_t> split_version_parts(std::string_view version) {
  std::string_view v = trim_ascii(version);
  auto cut = v.find_first_of("-+");
  if (cut != std::string_view::npos) v = v.substr(0, cut);
  std::vector<std::uint64_t> out;
  for (const auto& part : split(v, '.')) {
    if (part.empty() || !std::isdigit(static_cast<unsigned char>(part[0]))) break;
    std::uint64_t n = 0;
    std::size_t digits = 0;
    for (char c : part) {
      if (!std::isdigit(static_cast<unsigned char>(c)) || digits == 12) break;
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
      ++digits;
    }
    out.push_back(n);
  }
  return out;
}

std::optional<std::string> pre_release_suffix(std::string_view version) {
  std::string_view v = trim_ascii(version);
  auto plus = v.find('+');
  if (plus != std::string_view::npos) v = v.substr(0, plus);
  auto dash = v.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  return std::string(v.substr(dash + 1));
}

namespace {

std::optional<std::uint64_t> parse_u64_identifier(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    auto d = static_cast<std::uint64_t>(c - '0');
    if (n > (UINT64_MAX - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

}  // namespace

std::strong_ordering compare_game_versions(std::string_view a, std::string_view b) {
  auto pa = split_version_parts(a), pb = split_version_parts(b);
  for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    std::uint64_t x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x <=> y;
  }
  auto sa = pre_release_suffix(a), sb = pre_release_suffix(b);
  if (!sa && !sb) return std::strong_ordering::equal;
  if (sa && !sb) return std::strong_ordering::less;
  if (!sa && sb) return std::strong_ordering::greater;
  auto ia = split(*sa, '.'), ib = split(*sb, '.');
  for (std::size_t i = 0; i < std::min(ia.size(), ib.size()); ++i) {
    auto na = parse_u64_identifier(ia[i]), nb = parse_u64_identifier(ib[i]);
    if (na && nb) {
      if (*na != *nb) return *na <=> *nb;
      continue;
    }
    auto la = to_lower_unicode(ia[i]), lb = to_lower_unicode(ib[i]);
    if (la != lb) return la.compare(lb) < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  return ia.size() <=> ib.size();
}

std::string strip_disabled_suffix(std::string_view name) {
  while (ends_with(name, ".disabled")) name.remove_suffix(9);
  return std::string(name);
}

std::string format_pack_format(std::uint32_t major, std::uint32_t minor) {
  if (minor == 0 || minor == 4294967295u) return std::to_string(major);
  return std::to_string(major) + "." + std::to_string(minor);
}

std::string trim_double_quotes(std::string_view s) {
  while (!s.empty() && s.front() == '"') s.remove_prefix(1);
  while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  return std::string(s);
}

std::string os_string_to_text(const std::filesystem::path& p) { return utf8_lossy(p.native()); }

}  // namespace tarvik
