#include "tarvik/backend/game/options/option_lines.h"

#include <algorithm>

#include "tarvik/json_string.h"

namespace tarvik {

std::vector<std::string_view> split_option_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

void remove_equal_texts(std::vector<std::string>& list, std::string_view text) {
  list.erase(std::remove(list.begin(), list.end(), text), list.end());
}

std::string write_text_list_json(const std::vector<std::string>& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ',';
    append_json_string(out, list[i]);
  }
  out += ']';
  return out;
}

void set_option_line(std::vector<std::string>& lines, std::string_view key, std::string_view value) {
  std::string line = std::string(key) + ":" + std::string(value);
  for (auto& l : lines) {
    if (l.size() > key.size() && l.compare(0, key.size(), key) == 0 && l[key.size()] == ':') {
      l = std::move(line);
      return;
    }
  }
  lines.push_back(std::move(line));
}

std::optional<Json> find_object_by_name(const std::vector<Json>& list, std::string_view name) {
  for (const Json& v : list) {
    if (!v.is_object()) continue;
    auto it = v.find("name");
    if (it != v.end() && it->is_string() && it->get_ref<const std::string&>() == name) return v;
  }
  return std::nullopt;
}

Result<std::vector<std::string>, std::string> parse_text_list_json(std::string_view text) {
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::exception& e) {
    return fail(std::string(e.what()));
  }
  if (!doc.is_array()) return fail(std::string("expected a JSON array"));
  std::vector<std::string> out;
  out.reserve(doc.size());
  for (auto& v : doc) {
    if (!v.is_string()) return fail(std::string("expected an array of strings"));
    out.push_back(std::move(v.get_ref<std::string&>()));
  }
  return out;
}

}  // namespace tarvik
