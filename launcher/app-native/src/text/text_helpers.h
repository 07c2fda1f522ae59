#pragma once
// Small text functions the views and handlers share: joining sentences, the plain text of
// rendered Markdown, masking numbers and shortening names.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/ui/markdown.h"

namespace tarvik::app {

// Joins texts into one chain of sentences: ". " between parts, or just a space when the
// text so far ends in ".", "!", "?", ":" or "…". Empty leading parts leave no trace.
std::string join_sentences(std::span<const std::string> parts);
std::string join_sentences(std::initializer_list<std::string_view> parts);

// The spoken text of Markdown items: headings and paragraphs by their text, lists by their
// entries, joined as sentences; other items give nothing.
std::string markdown_items_text(const std::vector<ui::markdown::Item>& items, const ui::markdown::Settings& style);
// The plain text of one styled run: its spans joined, trimmed at both ends.
std::string markdown_text_plain(const ui::markdown::Text& text, const ui::markdown::Settings& style);

// Every run of ASCII digits (with ".", ",", "%" and no-break spaces inside it) as one "#",
// so two labels that differ only in their numbers compare equal.
std::string mask_numbers(std::string_view label);

// The text when it has at most `limit` characters; else its first limit - 1 characters
// without trailing white space and "…".
std::string shorten_label(std::string_view text, std::size_t limit);

}  // namespace tarvik::app
