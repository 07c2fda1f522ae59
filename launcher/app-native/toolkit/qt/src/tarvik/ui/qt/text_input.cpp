#include "tarvik/ui/qt/text_input.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

#include "tarvik/ui/qt/text_system.h"

namespace tarvik::ui::qt {

TextInputStyle default_text_input_style(const Theme& theme, TextInputStatus status) {
  TextInputStyle s;
  s.background = theme.palette.background;
  s.border = Border{theme.palette.text.scale_alpha(0.25f), 1, Radius::all(4)};
  s.icon = theme.palette.text.scale_alpha(0.6f);
  s.placeholder = theme.palette.text.scale_alpha(0.5f);
  s.value = theme.palette.text;
  s.selection = theme.palette.primary.scale_alpha(0.4f);
  switch (status) {
    case TextInputStatus::Hovered: s.border.color = theme.palette.text.scale_alpha(0.5f); break;
    case TextInputStatus::Focused:
    case TextInputStatus::FocusedHovered: s.border.color = theme.palette.primary; break;
    case TextInputStatus::Disabled:
      s.value = s.value.scale_alpha(0.5f);
      s.background = theme.palette.text.scale_alpha(0.05f);
      break;
    case TextInputStatus::Active: break;
  }
  return s;
}

// ---- State

TextEditState::TextEditState() : document(std::make_unique<QTextDocument>()), cursor(document.get()) {
  document->setUndoRedoEnabled(true);
  document->setDocumentMargin(0);
}
TextEditState::TextEditState(TextEditState&&) noexcept = default;
TextEditState::~TextEditState() = default;

std::string TextEditState::value() const { return document->toPlainText().toStdString(); }

void TextEditState::sync(const std::string& v) {
  if (synced && *synced == v) return;
  synced = v;
  if (value() == v) return;
  const int pos = cursor.position();
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.insertText(QString::fromStdString(v));
  cursor.endEditBlock();
  cursor.setPosition(std::min(pos, document->characterCount() - 1));
}

void TextEditState::focus() {
  if (!focused) cursor.movePosition(QTextCursor::End);
  focused = true;
}
void TextEditState::unfocus() {
  focused = false;
  preedit.clear();
  preedit_cursor.reset();
  selecting = false;
}
void TextEditState::move_cursor_to_front() { cursor.movePosition(QTextCursor::Start); }
void TextEditState::move_cursor_to_end() { cursor.movePosition(QTextCursor::End); }
void TextEditState::move_cursor_to(std::size_t p) {
  cursor.setPosition(static_cast<int>(std::min<std::size_t>(p, static_cast<std::size_t>(document->characterCount() - 1))));
}
void TextEditState::select_all() { cursor.select(QTextCursor::Document); }
std::string_view TextEditState::text() const {
  text_cache_ = value();
  return text_cache_;
}

namespace {

// What a key did to the text.
struct KeyOutcome {
  bool handled = false;
  bool submit = false;
};

bool is_char(const keyboard::KeyPressed& k, char c) {
  if (k.key.named != keyboard::Named::None || k.key.text.size() != 1) return false;
  return std::tolower(static_cast<unsigned char>(k.key.text[0])) == c;
}

bool typeable(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

KeyOutcome apply_key(TextEditState& s, const keyboard::KeyPressed& k, bool multiline, Clipboard& clipboard) {
  KeyOutcome out{true, false};
  QTextCursor& c = s.cursor;
  const bool shift = k.modifiers.shift, word = k.modifiers.control || k.modifiers.alt;
  const auto mode = shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
  using keyboard::Named;
  if (k.modifiers.control && !k.modifiers.alt) {
    if (is_char(k, 'a')) return c.select(QTextCursor::Document), out;
    if (is_char(k, 'c') || is_char(k, 'x')) {
      if (c.hasSelection()) {
        // Qt separates paragraphs of a selection with U+2029; the clipboard gets new lines.
        clipboard.write(c.selectedText().replace(QChar(0x2029), QLatin1Char('\n')).toStdString());
        if (is_char(k, 'x')) c.removeSelectedText();
      }
      return out;
    }
    if (is_char(k, 'v')) {
      if (auto text = clipboard.read()) {
        QString q = QString::fromStdString(*text);
        if (!multiline) q.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
        c.insertText(q);
      }
      return out;
    }
    if (is_char(k, 'z') && !shift) return s.document->undo(&c), out;
    if (is_char(k, 'y') || (is_char(k, 'z') && shift)) return s.document->redo(&c), out;
  }
  switch (k.key.named) {
    case Named::Backspace:
      if (!c.hasSelection() && word) c.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
      if (c.hasSelection()) c.removeSelectedText(); else c.deletePreviousChar();
      return out;
    case Named::Delete:
      if (!c.hasSelection() && word) c.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
      if (c.hasSelection()) c.removeSelectedText(); else c.deleteChar();
      return out;
    case Named::ArrowLeft:
      if (!shift && c.hasSelection() && !word) c.setPosition(c.selectionStart());
      else c.movePosition(word ? QTextCursor::PreviousWord : QTextCursor::Left, mode);
      return out;
    case Named::ArrowRight:
      if (!shift && c.hasSelection() && !word) c.setPosition(c.selectionEnd());
      else c.movePosition(word ? QTextCursor::NextWord : QTextCursor::Right, mode);
      return out;
    case Named::ArrowUp:
      if (!multiline) return {false, false};
      c.movePosition(QTextCursor::Up, mode);
      return out;
    case Named::ArrowDown:
      if (!multiline) return {false, false};
      c.movePosition(QTextCursor::Down, mode);
      return out;
    case Named::Home:
      c.movePosition(multiline && !k.modifiers.control ? QTextCursor::StartOfLine : QTextCursor::Start, mode);
      return out;
    case Named::End:
      c.movePosition(multiline && !k.modifiers.control ? QTextCursor::EndOfLine : QTextCursor::End, mode);
      return out;
    case Named::Enter:
      if (multiline) c.insertText(QStringLiteral("\n"));
      else out.submit = true;
      return out;
    case Named::Tab:
    case Named::Escape:
      return {false, false};
    default: break;
  }
  if (!k.modifiers.control && !k.modifiers.logo && typeable(k.text)) {
    c.insertText(QString::fromStdString(k.text));
    return out;
  }
  return {false, false};
}

// Shared event handling; `hit` maps a point inside the text area to a cursor position.
template <class Hit>
void edit_update(TextEditState& s, const Event& event, const Rectangle& bounds, mouse::Cursor cursor, bool enabled,
                 bool multiline, Clipboard& clipboard, Shell& shell, const std::function<Message(std::string)>& on_change,
                 const std::optional<Message>& on_submit, Hit hit) {
  const std::string before = s.value();
  bool changed_look = false;
  if (const auto* press = event.as<mouse::ButtonPressed>()) {
    if (press->button != mouse::Button::Left) return;
    if (enabled && cursor.is_over(bounds)) {
      s.focused = true;
      const int pos = hit(*cursor.position());
      s.cursor.setPosition(pos);
      s.selecting = true;
      shell.capture_event();
      changed_look = true;
    } else if (s.focused) {
      s.unfocus();
      changed_look = true;
    }
  } else if (event.is<mouse::CursorMoved>()) {
    const bool over = cursor.is_over(bounds);
    if (over != s.hovered) changed_look = true;
    s.hovered = over;
    if (s.selecting && cursor.kind() != mouse::Cursor::Kind::Unavailable) {
      s.cursor.setPosition(hit(cursor.raw_point()), QTextCursor::KeepAnchor);
      changed_look = true;
    }
  } else if (const auto* rel = event.as<mouse::ButtonReleased>()) {
    if (rel->button == mouse::Button::Left) s.selecting = false;
  } else if (const auto* key = event.as<keyboard::KeyPressed>()) {
    if (!s.focused || !enabled) return;
    if (key->key.named == keyboard::Named::Escape) {
      s.unfocus();
      shell.capture_event();
      shell.request_redraw();
      return;
    }
    KeyOutcome o = apply_key(s, *key, multiline, clipboard);
    if (!o.handled) return;
    shell.capture_event();
    changed_look = true;
    if (o.submit && on_submit) shell.publish(*on_submit);
  } else if (const auto* im = event.as<keyboard::InputMethod>()) {
    if (!s.focused || !enabled) return;
    if (im->kind == keyboard::InputMethod::Kind::Preedit) {
      s.preedit = im->text;
      s.preedit_cursor = im->cursor;
    } else {
      s.preedit.clear();
      s.preedit_cursor.reset();
      if (!im->text.empty()) s.cursor.insertText(QString::fromStdString(im->text));
    }
    shell.capture_event();
    changed_look = true;
  }
  const std::string after = s.value();
  if (after != before && on_change) shell.publish(on_change(after));
  if (changed_look || after != before) shell.request_redraw();
}

QFont font_for(Renderer& renderer, const Font& font, float size) {
  if (auto* qts = dynamic_cast<QtTextSystem*>(&renderer.text_system())) return qts->qfont(font, size);
  QFont f;
  f.setPixelSize(std::max(1, static_cast<int>(size)));
  return f;
}

// The display text of a single line: the value with the preedit at the cursor.
QString display_text(const TextEditState& s, int* cursor_at) {
  QString text = s.document->toPlainText();
  int pos = s.cursor.position();
  if (!s.preedit.empty()) {
    QString pre = QString::fromStdString(s.preedit);
    text.insert(pos, pre);
    int within = pre.size();
    if (s.preedit_cursor) {
      within = QString::fromStdString(s.preedit.substr(0, std::min(*s.preedit_cursor, s.preedit.size()))).size();
    }
    pos += within;
  }
  if (cursor_at != nullptr) *cursor_at = pos;
  return text;
}

TextInputStatus status_of(const TextEditState& s, bool enabled, bool hovered) {
  if (!enabled) return TextInputStatus::Disabled;
  if (s.focused) return hovered ? TextInputStatus::FocusedHovered : TextInputStatus::Focused;
  return hovered ? TextInputStatus::Hovered : TextInputStatus::Active;
}

}  // namespace

// ---- TextInput

Node TextInput::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
  auto& s = tree.state_as<TextEditState>();
  s.sync(value_);
  const float size = size_.value_or(renderer.text_system().default_size());
  const Limits own = limits.width(width_);
  return Node(own.resolve(width_, Length::shrink(), Size{0, size * 1.3f + padding_.vertical()}));
}

mouse::Interaction TextInput::mouse_interaction(const Tree&, Layout layout, mouse::Cursor cursor, const Rectangle&,
                                                Renderer&) const {
  if (!cursor.is_over(layout.bounds())) return mouse::Interaction::None;
  return on_input_ ? mouse::Interaction::Text : mouse::Interaction::NotAllowed;
}

void TextInput::operate(Tree& tree, Layout layout, Renderer&, Operation& operation) {
  auto& s = tree.state_as<TextEditState>();
  const Id* id = id_ ? &*id_ : nullptr;
  operation.focusable(id, layout.bounds(), s);
  operation.text_input(id, layout.bounds(), s);
}

void TextInput::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
                       Clipboard& clipboard, Shell& shell, const Rectangle&) {
  auto& s = tree.state_as<TextEditState>();
  const Rectangle inner = layout.bounds().shrunk(padding_);
  const QFont qf = font_for(renderer, font_.value_or(renderer.text_system().default_font()),
                            size_.value_or(renderer.text_system().default_size()));
  auto hit = [&](Point p) {
    const QString text = s.document->toPlainText();
    QFontMetricsF fm(qf);
    int caret = 0;
    const qreal offset = std::max<qreal>(0, fm.horizontalAdvance(text.left(s.cursor.position())) - inner.width);
    const qreal x = static_cast<qreal>(p.x - inner.x) + offset;
    qreal best = std::abs(x);
    for (int i = 1; i <= text.size(); ++i) {
      if (i < text.size() && text.at(i).isLowSurrogate()) continue;
      const qreal d = std::abs(fm.horizontalAdvance(text.left(i)) - x);
      if (d < best) best = d, caret = i;
    }
    return caret;
  };
  edit_update(s, event, layout.bounds(), cursor, static_cast<bool>(on_input_), false, clipboard, shell, on_input_,
              on_submit_, hit);
}

void TextInput::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style&, Layout layout,
                     mouse::Cursor cursor, const Rectangle& viewport) const {
  auto& s = const_cast<TextEditState&>(tree.state_as<TextEditState>());  // keeps the cursor place for input methods
  const Rectangle b = layout.bounds();
  const TextInputStatus st = status_of(s, static_cast<bool>(on_input_), cursor.is_over(b));
  const TextInputStyle style = style_ ? style_(theme, st) : default_text_input_style(theme, st);
  renderer.fill_quad(Quad{b, style.border, {}}, style.background);
  const Rectangle inner = b.shrunk(padding_);
  const Font font = font_.value_or(renderer.text_system().default_font());
  const float size = size_.value_or(renderer.text_system().default_size());
  const QFont qf = font_for(renderer, font, size);
  QFontMetricsF fm(qf);
  int caret = 0;
  const QString text = display_text(s, &caret);
  const float caret_x = static_cast<float>(fm.horizontalAdvance(text.left(caret)));
  const float offset = std::max(0.f, caret_x - inner.width);
  const Rectangle clip = inner.expanded(1).intersection(viewport);
  LayerScope layer(renderer, clip);
  if (s.focused && s.cursor.hasSelection()) {
    const float x0 = static_cast<float>(fm.horizontalAdvance(text.left(s.cursor.selectionStart())));
    const float x1 = static_cast<float>(fm.horizontalAdvance(text.left(s.cursor.selectionEnd())));
    renderer.fill_quad(Quad{{inner.x + x0 - offset, inner.y, x1 - x0, inner.height}, {}, {}}, style.selection);
  }
  TextSpec spec;
  spec.font = font;
  spec.size = size;
  spec.wrapping = Wrapping::None;
  const bool empty = text.isEmpty();
  spec.content = empty ? placeholder_ : text.toStdString();
  auto para = renderer.text_system().layout(spec);
  const float y = inner.y + (inner.height - para->min_bounds().height) / 2;
  renderer.fill_paragraph(para, {inner.x - offset, y}, empty ? style.placeholder : style.value, clip);
  s.cursor_rect = {inner.x + caret_x - offset, inner.y, 1, inner.height};
  if (s.focused && !s.cursor.hasSelection()) renderer.fill_quad(Quad{s.cursor_rect, {}, {}}, style.value);
}

// ---- TextEditor

Node TextEditor::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
  auto& s = tree.state_as<TextEditState>();
  s.sync(value_);
  const float size = size_.value_or(renderer.text_system().default_size());
  const Limits own = limits.width(Length::fill()).height(height_);
  const float width = std::max(0.f, own.max.width - padding_.horizontal());
  s.document->setDefaultFont(font_for(renderer, renderer.text_system().default_font(), size));
  if (std::isfinite(width)) s.document->setTextWidth(static_cast<qreal>(width));
  const float content = std::max(static_cast<float>(s.document->size().height()), size * 1.3f);
  return Node(own.resolve(Length::fill(), height_, Size{0, content + padding_.vertical()}));
}

mouse::Interaction TextEditor::mouse_interaction(const Tree&, Layout layout, mouse::Cursor cursor, const Rectangle&,
                                                 Renderer&) const {
  if (!cursor.is_over(layout.bounds())) return mouse::Interaction::None;
  return on_edit_ ? mouse::Interaction::Text : mouse::Interaction::NotAllowed;
}

void TextEditor::operate(Tree& tree, Layout layout, Renderer&, Operation& operation) {
  auto& s = tree.state_as<TextEditState>();
  const Id* id = id_ ? &*id_ : nullptr;
  operation.focusable(id, layout.bounds(), s);
  operation.text_input(id, layout.bounds(), s);
}

void TextEditor::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer&,
                        Clipboard& clipboard, Shell& shell, const Rectangle&) {
  auto& s = tree.state_as<TextEditState>();
  const Rectangle inner = layout.bounds().shrunk(padding_);
  auto hit = [&](Point p) {
    const int pos = s.document->documentLayout()->hitTest(
        QPointF(static_cast<qreal>(p.x - inner.x), static_cast<qreal>(p.y - inner.y)), Qt::FuzzyHit);
    return std::max(0, pos);
  };
  edit_update(s, event, layout.bounds(), cursor, static_cast<bool>(on_edit_), true, clipboard, shell, on_edit_,
              std::nullopt, hit);
  if (shell.is_event_captured()) shell.invalidate_layout();  // the text may have grown by a line
}

void TextEditor::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style&, Layout layout,
                      mouse::Cursor cursor, const Rectangle& viewport) const {
  auto& s = const_cast<TextEditState&>(tree.state_as<TextEditState>());
  const Rectangle b = layout.bounds();
  const TextInputStatus st = status_of(s, static_cast<bool>(on_edit_), cursor.is_over(b));
  const TextInputStyle style = style_ ? style_(theme, st) : default_text_input_style(theme, st);
  renderer.fill_quad(Quad{b, style.border, {}}, style.background);
  const Rectangle inner = b.shrunk(padding_);
  const Rectangle clip = inner.expanded(1).intersection(viewport);
  LayerScope layer(renderer, clip);
  // Where a text position lies, from the document's own layout.
  auto place = [&](int pos) -> Rectangle {
    QTextBlock block = s.document->findBlock(pos);
    QTextLayout* tl = block.layout();
    if (tl == nullptr || tl->lineCount() == 0) return {inner.x, inner.y, 1, inner.height};
    QTextLine line = tl->lineForTextPosition(pos - block.position());
    if (!line.isValid()) line = tl->lineAt(tl->lineCount() - 1);
    const QPointF origin = s.document->documentLayout()->blockBoundingRect(block).topLeft();
    const qreal x = line.cursorToX(pos - block.position());
    return {inner.x + static_cast<float>(origin.x() + x), inner.y + static_cast<float>(origin.y() + line.y()), 1,
            static_cast<float>(line.height())};
  };
  if (s.focused && s.cursor.hasSelection()) {
    // One band per line from the selection's start to its end.
    const Rectangle a = place(s.cursor.selectionStart()), e = place(s.cursor.selectionEnd());
    if (a.y == e.y) {
      renderer.fill_quad(Quad{{a.x, a.y, e.x - a.x, a.height}, {}, {}}, style.selection);
    } else {
      renderer.fill_quad(Quad{{a.x, a.y, inner.right() - a.x, a.height}, {}, {}}, style.selection);
      if (e.y > a.bottom()) renderer.fill_quad(Quad{{inner.x, a.bottom(), inner.width, e.y - a.bottom()}, {}, {}}, style.selection);
      renderer.fill_quad(Quad{{inner.x, e.y, e.x - inner.x, e.height}, {}, {}}, style.selection);
    }
  }
  int caret = 0;
  QString text = display_text(s, &caret);
  TextSpec spec;
  spec.font = renderer.text_system().default_font();
  spec.size = size_.value_or(renderer.text_system().default_size());
  spec.bounds = {inner.width, kInfinity};
  spec.wrapping = Wrapping::WordOrGlyph;
  const bool empty = text.isEmpty();
  spec.content = empty ? placeholder_ : text.toStdString();
  renderer.fill_paragraph(renderer.text_system().layout(spec), inner.position(),
                          empty ? style.placeholder : style.value, clip);
  s.cursor_rect = place(s.cursor.position());
  if (s.focused && !s.cursor.hasSelection()) renderer.fill_quad(Quad{s.cursor_rect, {}, {}}, style.value);
}

}  // namespace tarvik::ui::qt
