#pragma once
// Long notes rendered from Markdown (changelogs, project descriptions, patch notes): the
// one set of rendering settings the launcher uses, and the viewer that lays the items out
// with their links bound to the showing page's link message.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tarvik/ui/markdown.h"

namespace tarvik::app {

// Sizes, fonts and colours of a note, following the current theme.
ui::markdown::Settings markdown_style();

// The plain text of one item: headings and paragraphs by their text, lists by their
// entries joined as sentences; nothing for other items or an empty text.
std::optional<std::string> markdown_item_plain_text(const ui::markdown::Item& item,
                                                    const ui::markdown::Settings& settings);

// Which page shows the note; each turns a link click into its own message.
struct MarkdownViewer {
  std::function<ui::Message(std::string)> link_message;
};

// The items as a column; list entries are named for screen readers by their texts.
ui::Element view_markdown(const std::vector<ui::markdown::Item>& items, const ui::markdown::Settings& settings,
                          const MarkdownViewer& viewer);

}  // namespace tarvik::app
