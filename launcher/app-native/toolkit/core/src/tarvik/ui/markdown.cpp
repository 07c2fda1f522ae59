#include "tarvik/ui/markdown.h"

#include <md4c.h>

#include <algorithm>
#include <cmath>

#include "tarvik/text.h"
#include "tarvik/ui/accessibility.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/scrollable.h"
#include "tarvik/ui/widgets/text.h"
#include "tarvik/ui/widgets/toggles.h"

namespace tarvik::ui::markdown {

namespace {

// Invalid code points (NUL, surrogates, beyond U+10FFFF) become U+FFFD.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  tarvik::utf8_append(out, static_cast<char32_t>(cp));
}

// The text of an entity such as "&amp;" or "&#233;"; unknown names stay as written.
std::string entity(std::string_view e) {
  if (e.size() > 3 && e[1] == '#') {
    const bool hex = e[2] == 'x' || e[2] == 'X';
    std::uint32_t cp = 0;
    for (std::size_t i = hex ? 3 : 2; i + 1 < e.size(); ++i) {
      const char c = e[i];
      const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : hex && std::isxdigit(static_cast<unsigned char>(c)) ? (std::tolower(c) - 'a' + 10)
                                                                          : -1;
      if (d < 0 || cp > 0x10FFFF) return std::string(e);
      cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
    }
    std::string out;
    append_utf8(out, cp);
    return out;
  }
  static const std::pair<std::string_view, std::string_view> named[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", "\u00a0"},
      {"&copy;", "\u00a9"}, {"&mdash;", "\u2014"}, {"&ndash;", "\u2013"}, {"&hellip;", "\u2026"}};
  for (const auto& [k, v] : named) {
    if (e == k) return std::string(v);
  }
  return std::string(e);
}

std::string attribute(const MD_ATTRIBUTE& a) {
  std::string out;
  if (a.text == nullptr) return out;
  for (int i = 0; a.substr_offsets[i] < a.size; ++i) {
    const std::string_view part(a.text + a.substr_offsets[i], a.substr_offsets[i + 1] - a.substr_offsets[i]);
    if (a.substr_types[i] == MD_TEXT_ENTITY) out += entity(part);
    else if (a.substr_types[i] == MD_TEXT_NULLCHAR) out += "\uFFFD";
    else out += part;
  }
  return out;
}

// Quotes and lists nest at most this deep; deeper ones give their items to the nearest
// shallower container, so hostile input cannot make the items (and everything that walks
// them) arbitrarily deep.
constexpr int kMaxNesting = 16;

bool is_nesting(MD_BLOCKTYPE type) {
  return type == MD_BLOCK_QUOTE || type == MD_BLOCK_UL || type == MD_BLOCK_OL;
}

struct Frame {
  MD_BLOCKTYPE type;
  int nesting = 0;    // quotes and lists around this block, itself included
  bool flat = false;  // a quote, list or list entry nested too deep: adds no level of its own
  std::vector<Item> items;  // container blocks
  Text text;                // leaf blocks
  std::string code;         // code blocks
  std::optional<std::string> language;
  int level = 1;
  std::optional<std::uint64_t> start;
  std::vector<ListEntry> entries;
  std::optional<bool> task;
  Align align = Align::None;
  // Tables.
  std::vector<TableColumn> columns;
  std::vector<std::vector<std::vector<Item>>> rows;
  bool in_head = false;
  // A paragraph that is one picture: its address, title and alternative text.
  int images = 0;
  bool other_text = false;
  std::string image_url, image_title;
  Text image_alt;
};

struct SpanLook {
  std::optional<std::string> link;
  bool strong = false, emphasis = false, strike = false, code = false;
  int image_depth = 0;
};

struct Parser {
  std::vector<Frame> stack;
  std::vector<SpanLook> looks{SpanLook{}};
  std::vector<Item> result;

  Frame& top() { return stack.back(); }

  // Text gathered directly in a list entry (a tight list) becomes a paragraph.
  void flush_loose_text(Frame& f) {
    if (f.type == MD_BLOCK_LI && !f.text.empty()) {
      Item paragraph{Paragraph{std::move(f.text)}};
      f.text.clear();
      if (f.flat) add_item(std::move(paragraph));
      else f.items.push_back(std::move(paragraph));
    }
  }

  void add_item(Item item) {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      if (it->flat) continue;
      switch (it->type) {
        case MD_BLOCK_DOC:
        case MD_BLOCK_QUOTE:
        case MD_BLOCK_LI:
        case MD_BLOCK_TH:
        case MD_BLOCK_TD:
          flush_loose_text(*it);
          it->items.push_back(std::move(item));
          return;
        default: break;
      }
    }
  }

  void enter(MD_BLOCKTYPE type, void* detail) {
    if (!stack.empty()) flush_loose_text(top());
    Frame f;
    f.type = type;
    f.nesting = (stack.empty() ? 0 : top().nesting) + (is_nesting(type) ? 1 : 0);
    f.flat = (is_nesting(type) || type == MD_BLOCK_LI) && f.nesting > kMaxNesting;
    switch (type) {
      case MD_BLOCK_H: f.level = static_cast<int>(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level); break;
      case MD_BLOCK_OL: f.start = static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start; break;
      case MD_BLOCK_LI: {
        auto* d = static_cast<MD_BLOCK_LI_DETAIL*>(detail);
        if (d->is_task) f.task = d->task_mark == 'x' || d->task_mark == 'X';
        break;
      }
      case MD_BLOCK_CODE: {
        auto* d = static_cast<MD_BLOCK_CODE_DETAIL*>(detail);
        std::string lang = attribute(d->lang);
        if (!lang.empty()) f.language = lang;
        break;
      }
      case MD_BLOCK_TH:
      case MD_BLOCK_TD: {
        switch (static_cast<MD_BLOCK_TD_DETAIL*>(detail)->align) {
          case MD_ALIGN_LEFT: f.align = Align::Left; break;
          case MD_ALIGN_CENTER: f.align = Align::Center; break;
          case MD_ALIGN_RIGHT: f.align = Align::Right; break;
          default: break;
        }
        break;
      }
      case MD_BLOCK_THEAD:
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
          if (it->type == MD_BLOCK_TABLE) it->in_head = true;
        }
        break;
      case MD_BLOCK_TBODY:
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
          if (it->type == MD_BLOCK_TABLE) it->in_head = false;
        }
        break;
      case MD_BLOCK_TR:
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
          if (it->type == MD_BLOCK_TABLE) {
            if (!it->in_head) it->rows.emplace_back();
            break;
          }
        }
        break;
      default: break;
    }
    stack.push_back(std::move(f));
  }

  Frame* table() {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      if (it->type == MD_BLOCK_TABLE) return &*it;
    }
    return nullptr;
  }

  void leave(MD_BLOCKTYPE type) {
    if (stack.empty()) return;
    Frame f = std::move(stack.back());
    stack.pop_back();
    if (f.flat) {
      flush_loose_text(f);  // its items already went to the nearest shallower container
      return;
    }
    switch (type) {
      case MD_BLOCK_DOC: result = std::move(f.items); break;
      case MD_BLOCK_QUOTE: add_item(Item{Quote{std::move(f.items)}}); break;
      case MD_BLOCK_UL:
      case MD_BLOCK_OL: add_item(Item{List{f.start, std::move(f.entries)}}); break;
      case MD_BLOCK_LI: {
        flush_loose_text(f);
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
          if (it->type == MD_BLOCK_UL || it->type == MD_BLOCK_OL) {
            it->entries.push_back(ListEntry{f.task, std::move(f.items)});
            break;
          }
        }
        break;
      }
      case MD_BLOCK_HR: add_item(Item{Rule{}}); break;
      case MD_BLOCK_H: add_item(Item{Heading{std::clamp(f.level, 1, 6), std::move(f.text)}}); break;
      case MD_BLOCK_CODE: {
        CodeBlock c;
        c.language = f.language;
        c.code = f.code;
        std::string_view rest = f.code;
        if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
        while (true) {
          const auto nl = rest.find('\n');
          Span line;
          line.text = std::string(rest.substr(0, nl));
          c.lines.push_back(Text{std::move(line)});
          if (nl == std::string_view::npos) break;
          rest.remove_prefix(nl + 1);
        }
        add_item(Item{std::move(c)});
        break;
      }
      case MD_BLOCK_P:
        if (f.images == 1 && !f.other_text) {
          add_item(Item{ImageItem{f.image_url, f.image_title, std::move(f.image_alt)}});
        } else {
          add_item(Item{Paragraph{std::move(f.text)}});
        }
        break;
      case MD_BLOCK_TH:
      case MD_BLOCK_TD: {
        if (!f.text.empty()) f.items.push_back(Item{Paragraph{std::move(f.text)}});
        if (Frame* t = table()) {
          if (type == MD_BLOCK_TH && t->in_head) {
            t->columns.push_back(TableColumn{std::move(f.items), f.align});
          } else if (!t->rows.empty()) {
            t->rows.back().push_back(std::move(f.items));
          }
        }
        break;
      }
      case MD_BLOCK_TABLE: add_item(Item{Table{std::move(f.columns), std::move(f.rows)}}); break;
      default: break;
    }
  }

  void enter_span(MD_SPANTYPE type, void* detail) {
    SpanLook look = looks.back();
    switch (type) {
      case MD_SPAN_EM: look.emphasis = true; break;
      case MD_SPAN_STRONG: look.strong = true; break;
      case MD_SPAN_DEL: look.strike = true; break;
      case MD_SPAN_CODE: look.code = true; break;
      case MD_SPAN_A: look.link = attribute(static_cast<MD_SPAN_A_DETAIL*>(detail)->href); break;
      case MD_SPAN_IMG: {
        auto* d = static_cast<MD_SPAN_IMG_DETAIL*>(detail);
        if (!stack.empty() && look.image_depth == 0) {
          Frame& f = top();
          ++f.images;
          f.image_url = attribute(d->src);
          f.image_title = attribute(d->title);
          f.image_alt.clear();
        }
        ++look.image_depth;
        break;
      }
      default: break;
    }
    looks.push_back(look);
  }

  void leave_span() {
    if (looks.size() > 1) looks.pop_back();
  }

  void text(MD_TEXTTYPE type, std::string_view t) {
    if (stack.empty()) return;
    Frame& f = top();
    if (f.type == MD_BLOCK_CODE) {
      if (type == MD_TEXT_NULLCHAR) f.code += "\uFFFD";
      else f.code += t;
      return;
    }
    if (f.type == MD_BLOCK_HTML || type == MD_TEXT_HTML) return;
    std::string s;
    switch (type) {
      case MD_TEXT_NULLCHAR: s = "\uFFFD"; break;
      case MD_TEXT_BR: s = "\n"; break;
      case MD_TEXT_SOFTBR: s = " "; break;
      case MD_TEXT_ENTITY: s = entity(t); break;
      default: s = std::string(t); break;
    }
    const SpanLook& look = looks.back();
    Span span;
    span.text = std::move(s);
    span.link = look.link;
    span.strong = look.strong;
    span.emphasis = look.emphasis;
    span.strikethrough = look.strike;
    span.code = look.code;
    if (look.image_depth > 0) {
      f.image_alt.push_back(span);
    } else if (span.text.find_first_not_of(" \t\n") != std::string::npos) {
      f.other_text = true;
    }
    // Neighbours of the same look merge into one span.
    if (!f.text.empty()) {
      Span& last = f.text.back();
      if (last.link == span.link && last.strong == span.strong && last.emphasis == span.emphasis &&
          last.strikethrough == span.strikethrough && last.code == span.code) {
        last.text += span.text;
        return;
      }
    }
    f.text.push_back(std::move(span));
  }
};

}  // namespace

std::vector<Item> parse(std::string_view input) {
  Parser p;
  MD_PARSER parser{};
  parser.abi_version = 0;
  parser.flags = MD_DIALECT_GITHUB | MD_FLAG_NOHTML;
  parser.enter_block = [](MD_BLOCKTYPE t, void* d, void* u) {
    static_cast<Parser*>(u)->enter(t, d);
    return 0;
  };
  parser.leave_block = [](MD_BLOCKTYPE t, void*, void* u) {
    static_cast<Parser*>(u)->leave(t);
    return 0;
  };
  parser.enter_span = [](MD_SPANTYPE t, void* d, void* u) {
    static_cast<Parser*>(u)->enter_span(t, d);
    return 0;
  };
  parser.leave_span = [](MD_SPANTYPE, void*, void* u) {
    static_cast<Parser*>(u)->leave_span();
    return 0;
  };
  parser.text = [](MD_TEXTTYPE t, const MD_CHAR* s, MD_SIZE n, void* u) {
    static_cast<Parser*>(u)->text(t, std::string_view(s, n));
    return 0;
  };
  if (md_parse(input.data(), static_cast<MD_SIZE>(input.size()), &parser, &p) != 0) return {};
  return std::move(p.result);
}

std::string plain_text(const Text& text) {
  std::string out;
  for (const auto& s : text) out += s.text;
  const auto b = out.find_first_not_of(" \t\n\r");
  if (b == std::string::npos) return {};
  const auto e = out.find_last_not_of(" \t\n\r");
  return out.substr(b, e - b + 1);
}

// ---- View

namespace {

// A grid whose columns are as wide as their widest cell and rows as high as their
// tallest one; cells are padded and aligned per column.
class TableGrid final : public Widget {
 public:
  TableGrid(std::vector<std::vector<Element>> rows, std::vector<Alignment> align, Padding padding)
      : rows_(std::move(rows)), align_(std::move(align)), padding_(padding) {
    for (auto& r : rows_) {
      for (auto& c : r) flat_.push_back(&c);
    }
  }
  Lengths size() const override { return {Length::shrink(), Length::shrink()}; }
  Node layout(Tree& tree, Renderer& renderer, const Limits&) override {
    const std::size_t ncols = align_.size();
    std::vector<float> widths(ncols, 0), heights(rows_.size(), 0);
    std::vector<Node> nodes;
    std::size_t k = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      for (std::size_t c = 0; c < rows_[r].size(); ++c, ++k) {
        Node n = rows_[r][c].widget().layout(tree.children[k], renderer, Limits{}.compressed(true, true));
        if (c < ncols) widths[c] = std::max(widths[c], n.size.width + padding_.horizontal());
        heights[r] = std::max(heights[r], n.size.height + padding_.vertical());
        nodes.push_back(std::move(n));
      }
    }
    float y = 0, total_w = 0;
    for (float w : widths) total_w += w;
    k = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      float x = 0;
      for (std::size_t c = 0; c < rows_[r].size(); ++c, ++k) {
        const float w = c < ncols ? widths[c] : 0;
        Node& n = nodes[k];
        float inner = w - padding_.horizontal() - n.size.width;
        float dx = 0;
        const Alignment a = c < ncols ? align_[c] : Alignment::Start;
        if (a == Alignment::Center) dx = inner / 2;
        if (a == Alignment::End) dx = inner;
        n.move_to({x + padding_.left + dx, y + padding_.top});
        x += w;
      }
      y += heights[r];
    }
    return Node(Size{total_w, y}, std::move(nodes));
  }
  std::vector<Tree> children() const override {
    std::vector<Tree> out;
    for (const Element* e : flat_) out.emplace_back(*e);
    return out;
  }
  void diff(Tree& tree) override { tree.diff_children(std::span<Element* const>(flat_)); }
  mouse::Interaction mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor, const Rectangle& viewport,
                                       Renderer& renderer) const override {
    auto best = mouse::Interaction::None;
    for (std::size_t i = 0; i < flat_.size(); ++i) {
      best = std::max(best, flat_[i]->widget().mouse_interaction(tree.children[i], layout.child(i), cursor, viewport,
                                                                  renderer));
    }
    return best;
  }
  void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override {
    operation.container(nullptr, layout.bounds());
    operation.traverse([&](Operation& op) {
      for (std::size_t i = 0; i < flat_.size(); ++i) flat_[i]->widget().operate(tree.children[i], layout.child(i), renderer, op);
    });
  }
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override {
    for (std::size_t i = 0; i < flat_.size() && !shell.is_event_captured(); ++i) {
      flat_[i]->widget().update(tree.children[i], event, layout.child(i), cursor, renderer, clipboard, shell, viewport);
    }
  }
  void draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style, Layout layout,
            mouse::Cursor cursor, const Rectangle& viewport) const override {
    for (std::size_t i = 0; i < flat_.size(); ++i) {
      flat_[i]->widget().draw(tree.children[i], renderer, theme, style, layout.child(i), cursor, viewport);
    }
  }

 private:
  std::vector<std::vector<Element>> rows_;
  std::vector<Element*> flat_;
  std::vector<Alignment> align_;
  Padding padding_;
};

struct Viewer {
  std::function<Message(std::string)> on_link;
  EntryNamer entry_name;

  static Element hint(A11yHint::Kind kind, A11yRole role, std::string name, std::uint8_t level, Element content) {
    return HintWrapper(A11yHint{kind, std::move(name), static_cast<std::uint8_t>(role), level}, std::move(content));
  }

  Element rich(const Text& text, float size, const Settings& s, std::optional<Font> font = std::nullopt) const {
    RichTextStyle style = s.inline_style;
    if (!style.code_font) style.code_font = s.code_font;
    auto r = rich_text(text).size(size).line_height(1.3f).style(style).width(Length::fill());
    if (auto f = font ? font : s.font) r = RichText(std::move(r).font(*f));
    if (on_link) r = RichText(std::move(r).on_link(on_link));
    return r;
  }

  static ContainerStyle dark_box(const Theme&) {
    ContainerStyle c;
    c.background = Background{Color::hex(0x111111)};
    c.text_color = Color::white();
    c.border = Border{Color::transparent(), 0, Radius::all(2)};
    return c;
  }

  Element column_of(const std::vector<Item>& items, const Settings& s, int depth) const {
    std::vector<Element> kids;
    for (std::size_t i = 0; i < items.size(); ++i) kids.push_back(item(items[i], i, s, depth));
    return Column(std::move(kids)).spacing(s.spacing).width(Length::fill());
  }

  // The items inside a quote or list, and inside the quotes and lists within it, in reading
  // order and without their containers. Walks with its own stack, however deep they nest.
  static std::vector<const Item*> flattened(const Item& container) {
    std::vector<const Item*> out, todo{&container};
    auto push_reversed = [&todo](const std::vector<Item>& items) {
      for (auto it = items.rbegin(); it != items.rend(); ++it) todo.push_back(&*it);
    };
    while (!todo.empty()) {
      const Item* it = todo.back();
      todo.pop_back();
      if (const auto* q = it->as<Quote>()) {
        push_reversed(q->items);
      } else if (const auto* l = it->as<List>()) {
        for (auto e = l->entries.rbegin(); e != l->entries.rend(); ++e) push_reversed(e->items);
      } else {
        out.push_back(it);
      }
    }
    return out;
  }

  Element list(const List& l, const Settings& s, int depth) const {
    std::vector<Element> rows;
    Settings inner = s;
    inner.spacing = s.spacing * 0.6f;
    for (std::size_t i = 0; i < l.entries.size(); ++i) {
      const ListEntry& e = l.entries[i];
      Element marker;
      if (l.start) {
        marker = text(std::to_string(*l.start + i) + ".").size(s.text_size).line_height(1.3f);
      } else if (e.task) {
        marker = checkbox("", *e.task).size(s.text_size).spacing(8);
      } else {
        marker = text("\u2022").size(s.text_size).line_height(1.3f);
      }
      Element line = row(std::move(marker), column_of(e.items, inner, depth + 1)).spacing(s.spacing).width(Length::fill());
      // Screen readers hear the entry by its name, not its marker and inner texts.
      line = hint(A11yHint::Kind::Hidden, A11yRole::Label, {}, 0, std::move(line));
      rows.push_back(hint(A11yHint::Kind::Node, A11yRole::ListItem, entry_name ? entry_name(e.items) : std::string(), 0,
                          std::move(line)));
    }
    auto col = Column(std::move(rows)).spacing(s.spacing * 0.75f).width(Length::fill());
    if (!l.start) col = Column(std::move(col).padding(Padding{0, s.spacing, 0, s.spacing}));
    return hint(A11yHint::Kind::Node, A11yRole::List, {}, 0, std::move(col));
  }

  Element item(const Item& it, std::size_t index, const Settings& s, int depth) const {
    if (depth >= kMaxNesting && (it.as<Quote>() != nullptr || it.as<List>() != nullptr)) {
      // Nested too deep to show as nested: the contents as one plain column.
      std::vector<Element> kids;
      const auto leaves = flattened(it);
      for (std::size_t i = 0; i < leaves.size(); ++i) kids.push_back(item(*leaves[i], i, s, depth));
      return Column(std::move(kids)).spacing(s.spacing).width(Length::fill());
    }
    if (const auto* h = it.as<Heading>()) {
      const float size = s.heading_sizes[std::clamp(h->level, 1, 6) - 1];
      Element box = container(rich(h->text, size, s)).padding(Padding{index > 0 ? s.text_size / 2 : 0, 0, 0, 0}).width(Length::fill());
      return hint(A11yHint::Kind::Summary, A11yRole::Heading, plain_text(h->text),
                  static_cast<std::uint8_t>(std::clamp(h->level, 1, 6)), std::move(box));
    }
    if (const auto* p = it.as<Paragraph>())
      return hint(A11yHint::Kind::Node, A11yRole::Paragraph, plain_text(p->text), 0, rich(p->text, s.text_size, s));
    if (const auto* c = it.as<CodeBlock>()) {
      std::vector<Element> lines;
      for (const auto& line : c->lines) {
        Font f = s.code_font.value_or(Font{"monospace", 400, false});
        RichTextStyle style = s.inline_style;
        auto r = rich_text(line).size(s.code_size).line_height(1.3f).font(f).wrap(false).style(style);
        if (on_link) r = RichText(std::move(r).on_link(on_link));
        lines.push_back(std::move(r));
      }
      const float bar = std::max(s.code_size * 0.5f, 0.f);
      auto scroll = scrollable(container(Column(std::move(lines))).padding(s.code_size))
                        .direction(ScrollDirection::Horizontal)
                        .width(Length::fill())
                        .height(Length::shrink())
                        .horizontal_bar(Scrollbar{bar, bar, 0});
      return container(std::move(scroll)).width(Length::fill()).padding(s.code_size * 0.25f).style(dark_box);
    }
    if (const auto* l = it.as<List>()) return list(*l, s, depth);
    if (const auto* im = it.as<ImageItem>()) {
      Element box = container(rich(im->alt, s.text_size, s)).padding(s.spacing).width(Length::fill()).style(dark_box);
      std::string name = plain_text(im->alt);
      if (name.empty()) return box;
      return hint(A11yHint::Kind::Image, A11yRole::Image, std::move(name), 0, std::move(box));
    }
    if (const auto* q = it.as<Quote>()) {
      return row(ui::Rule::vertical(4), column_of(q->items, s, depth + 1)).spacing(s.spacing).width(Length::fill()).height(Length::shrink());
    }
    if (it.as<Rule>() != nullptr) return ui::Rule::horizontal(2);
    if (const auto* t = it.as<Table>()) {
      std::vector<Alignment> align;
      std::vector<std::vector<Element>> rows;
      rows.emplace_back();
      for (const auto& col : t->columns) {
        align.push_back(col.alignment == Align::Center ? Alignment::Center
                        : col.alignment == Align::Right ? Alignment::End
                                                        : Alignment::Start);
        rows.back().push_back(column_of(col.header, s, depth + 1));
      }
      for (const auto& r : t->rows) {
        rows.emplace_back();
        for (std::size_t c = 0; c < t->columns.size(); ++c) {
          if (c < r.size()) rows.back().push_back(column_of(r[c], s, depth + 1));
          else rows.back().push_back(text("").size(s.text_size));
        }
      }
      auto grid = TableGrid(std::move(rows), std::move(align), Padding::xy(s.spacing, s.spacing * 0.5f));
      return scrollable(std::move(grid))
          .direction(ScrollDirection::Horizontal)
          .width(Length::fill())
          .height(Length::shrink())
          .horizontal_bar(Scrollbar{10, 10, s.spacing * 0.5f});
    }
    return Space(Length::shrink(), Length::shrink());
  }
};

}  // namespace

Element view(const std::vector<Item>& items, const Settings& settings, std::function<Message(std::string)> on_link,
             EntryNamer entry_name) {
  return Viewer{std::move(on_link), std::move(entry_name)}.column_of(items, settings, 0);
}

}  // namespace tarvik::ui::markdown
