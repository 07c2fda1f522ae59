#include "text/text_helpers.h"

#include "tarvik/text.h"

namespace tarvik::app {

namespace {

void append_sentence(std::string& out, std::string_view part) {
  if (!out.empty()) {
    static constexpr std::string_view kEllipsis = "\u2026";
    char last = out.back();
    bool ends = last == '.' || last == '!' || last == '?' || last == ':' || out.ends_with(kEllipsis);
    out += ends ? " " : ". ";
  }
  out += part;
}

std::string item_text(const ui::markdown::Item& item, const ui::markdown::Settings& style) {
  if (const auto* heading = item.as<ui::markdown::Heading>()) return markdown_text_plain(heading->text, style);
  if (const auto* paragraph = item.as<ui::markdown::Paragraph>()) return markdown_text_plain(paragraph->text, style);
  if (const auto* list = item.as<ui::markdown::List>()) {
    std::string out;
    for (const auto& entry : list->entries)
      if (auto text = markdown_items_text(entry.items, style); !text.empty()) append_sentence(out, text);
    return out;
  }
  return {};
}

}  // namespace

std::string join_sentences(std::span<const std::string> parts) {
  std::string out;
  for (const auto& part : parts) append_sentence(out, part);
  return out;
}

std::string join_sentences(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (auto part : parts) append_sentence(out, part);
  return out;
}

std::string markdown_items_text(const std::vector<ui::markdown::Item>& items, const ui::markdown::Settings& style) {
  std::string out;
  for (const auto& item : items)
    if (auto text = item_text(item, style); !text.empty()) append_sentence(out, text);
  return out;
}

std::string markdown_text_plain(const ui::markdown::Text& text, const ui::markdown::Settings&) {
  return ui::markdown::plain_text(text);
}

std::string mask_numbers(std::string_view label) {
  std::string out;
  out.reserve(label.size());
  bool in_number = false;
  for (std::size_t i = 0; i < label.size();) {
    char c = label[i];
    if (c >= '0' && c <= '9') {
      if (!in_number) out += '#';
      in_number = true;
      ++i;
      continue;
    }
    if (in_number && (c == '.' || c == ',' || c == '%')) {
      ++i;
      continue;
    }
    if (in_number && label.substr(i).starts_with("\u00a0")) {
      i += 2;
      continue;
    }
    // Copy the whole character, so a multi-byte one is never split.
    std::size_t len = 1;
    auto lead = static_cast<unsigned char>(c);
    if (lead >= 0xC0) len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    len = std::min(len, label.size() - i);
    out.append(label.substr(i, len));
    in_number = false;
    i += len;
  }
  return out;
}

std::string shorten_label(std::string_view text, std::size_t limit) {
  auto chars = utf8_decode_lossy(text);
  if (chars.size() <= limit) return std::string(text);
  std::u32string kept = chars.substr(0, limit == 0 ? 0 : limit - 1);
  while (!kept.empty() && is_unicode_whitespace(kept.back())) kept.pop_back();
  return utf8_encode(kept) + "\u2026";
}

}  // namespace tarvik::app
