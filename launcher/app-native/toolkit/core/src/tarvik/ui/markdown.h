#pragma once
// Markdown: parsing text (GitHub dialect) into items with md4c, and a view that lays
// the items out as a column of elements whose links publish a page's link message.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tarvik/ui/widget.h"
#include "tarvik/ui/widgets/rich_text.h"

namespace tarvik::ui::markdown {

// Styled text: spans with their link and look (strong, emphasis, strike-through, inline code).
using Text = std::vector<Span>;

struct Item;

struct Heading {
  int level = 1;  // 1 to 6
  Text text;
};
struct Paragraph {
  Text text;
};
struct CodeBlock {
  std::optional<std::string> language;
  std::string code;
  std::vector<Text> lines;  // one styled line per code line
};
struct ListEntry {
  std::optional<bool> task;  // present for a task entry: whether it is done
  std::vector<Item> items;
};
struct List {
  std::optional<std::uint64_t> start;  // present for an ordered list
  std::vector<ListEntry> entries;
};
struct ImageItem {
  std::string url;
  std::string title;
  Text alt;
};
struct Quote {
  std::vector<Item> items;
};
struct Rule {};
enum class Align : std::uint8_t { None, Left, Center, Right };
struct TableColumn {
  std::vector<Item> header;
  Align alignment = Align::None;
};
struct Table {
  std::vector<TableColumn> columns;
  std::vector<std::vector<std::vector<Item>>> rows;  // rows of cells of items
};

struct Item {
  std::variant<Heading, Paragraph, CodeBlock, List, ImageItem, Quote, Rule, Table> value;
  template <class T>
  const T* as() const { return std::get_if<T>(&value); }
};

// Parses Markdown text. A paragraph that holds nothing but one picture becomes an
// image item; raw HTML is left out.
std::vector<Item> parse(std::string_view text);

// The spans' texts, joined, with white space trimmed at both ends.
std::string plain_text(const Text& text);

struct Settings {
  float text_size = 16;
  float heading_sizes[6] = {32, 28, 24, 20, 18, 16};
  float code_size = 14;
  float spacing = 12;
  std::optional<Font> font;
  std::optional<Font> code_font;
  RichTextStyle inline_style;  // link colour and the inline-code look
};

// The name screen readers hear for a list entry, from the entry's items.
using EntryNamer = std::function<std::string(const std::vector<Item>&)>;

// The items as a column with `spacing` between them; a click on a link publishes
// `on_link(address)`. Headings, paragraphs, lists, list entries (named by `entry_name`)
// and pictures with an alternative text are reported to screen readers.
Element view(const std::vector<Item>& items, const Settings& settings, std::function<Message(std::string)> on_link,
             EntryNamer entry_name = nullptr);

}  // namespace tarvik::ui::markdown
