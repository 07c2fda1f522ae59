#include "replies/reply_texts.h"

#include <array>
#include <charconv>

#include "i18n/translation.h"
#include "replies/lenient.h"
#include "tarvik/text.h"

namespace tarvik::app {

std::string describe_damaged_file(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kKnown{{
      {"news.json", "The saved news"},
      {"library.json", "Your skin library"},
      {"servers.json", "Your server list"},
      {"interface.json", "Your look and sound settings"},
      {"launcher-settings.json", "Your launcher settings"},
  }};
  auto slash = path.rfind('/');
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (const auto& [name, text] : kKnown)
    if (name == file) return translated_default(text);
  return format_placeholders(translated_default("The file {file}"), {{"file", file}});
}

std::vector<std::string> describe_damaged_files(const Json* files) {
  return read_entries(files, [](const Json& e) {
    return e.is_string() ? std::optional<std::string>(describe_damaged_file(e.get_ref<const std::string&>()))
                         : std::nullopt;
  });
}

std::string not_put_on_text(std::string_view item) {
  if (item == "Tarvik cloak") return translated_default("Its Tarvik cloak wasn't put on: it's gone.");
  return format_placeholders(translated_default("{what} wasn't put on."), {{"what", item}});
}

std::vector<std::string> not_put_on_texts(const Json* missing) {
  return read_entries(missing, [](const Json& e) {
    return e.is_string() ? std::optional<std::string>(not_put_on_text(e.get_ref<const std::string&>())) : std::nullopt;
  });
}

namespace {

template <class T>
std::vector<T> version_parts(std::string_view version) {
  std::vector<T> out;
  std::size_t start = 0;
  while (out.size() < 3) {
    std::size_t end = version.find_first_of(".-", start);
    std::string_view piece =
        version.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    T value = 0;
    bool digits = !piece.empty();
    for (char c : piece) digits = digits && c >= '0' && c <= '9';
    if (digits) {
      auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
      if (ec != std::errc() || ptr != piece.data() + piece.size()) value = 0;
    }
    out.push_back(value);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

std::vector<std::uint32_t> version_parts_u32(std::string_view version) { return version_parts<std::uint32_t>(version); }
std::vector<std::uint64_t> version_parts_u64(std::string_view version) { return version_parts<std::uint64_t>(version); }

std::vector<std::pair<std::size_t, ConfigValue>> changed_settings(const std::vector<ConfigValue>& read,
                                                                  const std::vector<ConfigValue>& current) {
  std::vector<std::pair<std::size_t, ConfigValue>> out;
  for (std::size_t i = 0; i < read.size() && i < current.size(); ++i)
    if (read[i] != current[i]) out.emplace_back(i, current[i]);
  return out;
}

std::vector<std::string> read_config_keys(std::string_view table_name) {
  std::vector<std::string> out;
  for (const std::string& piece : split(table_name, '.')) {
    std::string part = trim_unicode(piece);
    std::string_view view = part;
    while (!view.empty() && view.front() == '"') view.remove_prefix(1);
    while (!view.empty() && view.back() == '"') view.remove_suffix(1);
    out.emplace_back(view);
  }
  return out;
}

}  // namespace tarvik::app
