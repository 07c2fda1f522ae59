#include <atomic>

#include "tarvik/ui/widget.h"
#include "tarvik/ui/wrapper.h"

namespace tarvik::ui {

Tree::Tree(const Widget& widget) : tag(widget.tag()), state(widget.state()), children(widget.children()) {}

Tree::Tree(const Element& element) : Tree(element.widget()) {}

void Tree::diff(Widget& widget) {
  if (tag == widget.tag()) {
    widget.diff(*this);
  } else {
    *this = Tree(widget);
  }
}

void Tree::diff(Element& element) { diff(element.widget()); }

void Tree::diff_children(std::span<Element> elements) {
  if (children.size() > elements.size()) children.resize(elements.size());
  for (std::size_t i = 0; i < children.size(); ++i) children[i].diff(elements[i]);
  for (std::size_t i = children.size(); i < elements.size(); ++i) children.emplace_back(elements[i]);
}

void Tree::diff_children(std::span<Element* const> elements) {
  if (children.size() > elements.size()) children.resize(elements.size());
  for (std::size_t i = 0; i < children.size(); ++i) children[i].diff(*elements[i]);
  for (std::size_t i = children.size(); i < elements.size(); ++i) children.emplace_back(*elements[i]);
}

Id Id::unique() {
  static std::atomic<std::uint64_t> next{1};
  return Id(std::string("\x01#") + std::to_string(next.fetch_add(1)));
}

namespace {

// Publishes the content's messages through a mapping function.
class MapWidget final : public Wrapper {
 public:
  MapWidget(Element content, std::function<Message(Message)> f) : Wrapper(std::move(content)), f_(std::move(f)) {}

  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override {
    std::vector<Message> local;
    Shell inner(local);
    content().widget().update(tree, event, layout, cursor, renderer, clipboard, inner, viewport);
    for (auto& m : local) shell.publish(f_(std::move(m)));
    shell.merge(inner);
  }

  std::unique_ptr<Overlay> overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) override;

 private:
  std::function<Message(Message)> f_;
};

class MapOverlay final : public Overlay {
 public:
  MapOverlay(std::unique_ptr<Overlay> inner, std::function<Message(Message)> f)
      : inner_(std::move(inner)), f_(std::move(f)) {}
  Node layout(Renderer& r, Size window) override { return inner_->layout(r, window); }
  void draw(Renderer& r, const Theme& t, const Style& s, Layout l, mouse::Cursor c) override {
    inner_->draw(r, t, s, l, c);
  }
  void update(const Event& e, Layout l, mouse::Cursor c, Renderer& r, Clipboard& cb, Shell& shell) override {
    std::vector<Message> local;
    Shell inner(local);
    inner_->update(e, l, c, r, cb, inner);
    for (auto& m : local) shell.publish(f_(std::move(m)));
    shell.merge(inner);
  }
  mouse::Interaction mouse_interaction(Layout l, mouse::Cursor c, Renderer& r) override {
    return inner_->mouse_interaction(l, c, r);
  }
  void operate(Layout l, Renderer& r, Operation& op) override { inner_->operate(l, r, op); }
  bool is_over(Layout l, Renderer& r, Point p) override { return inner_->is_over(l, r, p); }
  std::unique_ptr<Overlay> overlay(Layout l, Renderer& r) override {
    auto nested = inner_->overlay(l, r);
    if (!nested) return nullptr;
    return std::make_unique<MapOverlay>(std::move(nested), f_);
  }
  float index() const override { return inner_->index(); }

 private:
  std::unique_ptr<Overlay> inner_;
  std::function<Message(Message)> f_;
};

std::unique_ptr<Overlay> MapWidget::overlay(Tree& tree, Layout layout, Renderer& renderer, Vector translation) {
  auto o = content().widget().overlay(tree, layout, renderer, translation);
  if (!o) return nullptr;
  return std::make_unique<MapOverlay>(std::move(o), f_);
}

class OverlayGroup final : public Overlay {
 public:
  explicit OverlayGroup(std::vector<std::unique_ptr<Overlay>> items) : items_(std::move(items)) {}
  Node layout(Renderer& r, Size window) override {
    std::vector<Node> nodes;
    nodes.reserve(items_.size());
    for (auto& o : items_) nodes.push_back(o->layout(r, window));
    return Node(window, std::move(nodes));
  }
  void draw(Renderer& r, const Theme& t, const Style& s, Layout l, mouse::Cursor c) override {
    for (std::size_t i = 0; i < items_.size() && i < l.child_count(); ++i) items_[i]->draw(r, t, s, l.child(i), c);
  }
  void update(const Event& e, Layout l, mouse::Cursor c, Renderer& r, Clipboard& cb, Shell& shell) override {
    for (std::size_t i = 0; i < items_.size() && i < l.child_count(); ++i) items_[i]->update(e, l.child(i), c, r, cb, shell);
  }
  mouse::Interaction mouse_interaction(Layout l, mouse::Cursor c, Renderer& r) override {
    auto best = mouse::Interaction::None;
    for (std::size_t i = 0; i < items_.size() && i < l.child_count(); ++i) {
      best = std::max(best, items_[i]->mouse_interaction(l.child(i), c, r));
    }
    return best;
  }
  void operate(Layout l, Renderer& r, Operation& op) override {
    op.traverse([&](Operation& inner) {
      for (std::size_t i = 0; i < items_.size() && i < l.child_count(); ++i) items_[i]->operate(l.child(i), r, inner);
    });
  }
  bool is_over(Layout l, Renderer& r, Point p) override {
    for (std::size_t i = 0; i < items_.size() && i < l.child_count(); ++i) {
      if (items_[i]->is_over(l.child(i), r, p)) return true;
    }
    return false;
  }
  std::unique_ptr<Overlay> overlay(Layout l, Renderer& r) override {
    std::vector<std::unique_ptr<Overlay>> nested;
    for (std::size_t i = 0; i < items_.size() && i < l.child_count(); ++i) {
      if (auto o = items_[i]->overlay(l.child(i), r)) nested.push_back(std::move(o));
    }
    return overlay_group(std::move(nested));
  }
  float index() const override {
    float best = 0;
    for (const auto& o : items_) best = std::max(best, o->index());
    return best;
  }

 private:
  std::vector<std::unique_ptr<Overlay>> items_;
};

}  // namespace

std::unique_ptr<Overlay> overlay_group(std::vector<std::unique_ptr<Overlay>> overlays) {
  if (overlays.empty()) return nullptr;
  if (overlays.size() == 1) return std::move(overlays.front());
  return std::make_unique<OverlayGroup>(std::move(overlays));
}

Element Element::map(std::function<Message(Message)> f) && {
  return Element(std::make_unique<MapWidget>(std::move(*this), std::move(f)));
}

std::vector<Tree> trees_of(const std::vector<Element>& children) {
  std::vector<Tree> out;
  out.reserve(children.size());
  for (const auto& c : children) out.emplace_back(c);
  return out;
}

mouse::Interaction greatest_interaction(const std::vector<Element>& children, const Tree& tree, Layout layout,
                                        mouse::Cursor cursor, const Rectangle& viewport, Renderer& renderer) {
  auto best = mouse::Interaction::None;
  std::size_t n = std::min({children.size(), tree.children.size(), layout.child_count()});
  for (std::size_t i = 0; i < n; ++i) {
    best = std::max(best, children[i].widget().mouse_interaction(tree.children[i], layout.child(i), cursor,
                                                                 viewport, renderer));
  }
  return best;
}

std::unique_ptr<Overlay> gather_overlays(std::vector<Element>& children, Tree& tree, Layout layout,
                                         Renderer& renderer, Vector translation) {
  std::vector<std::unique_ptr<Overlay>> found;
  std::size_t n = std::min({children.size(), tree.children.size(), layout.child_count()});
  for (std::size_t i = 0; i < n; ++i) {
    if (auto o = children[i].widget().overlay(tree.children[i], layout.child(i), renderer, translation)) {
      found.push_back(std::move(o));
    }
  }
  return overlay_group(std::move(found));
}

// StatefulWrapper: the content lives in child tree 0.
std::vector<Tree> StatefulWrapper::children() const {
  std::vector<Tree> out;
  out.emplace_back(content());
  return out;
}

void StatefulWrapper::diff(Tree& tree) {
  if (tree.children.empty()) {
    tree.children.emplace_back(content());
  } else {
    tree.children.resize(1);
    tree.children[0].diff(content());
  }
}

Node StatefulWrapper::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
  return content().widget().layout(tree.children.at(0), renderer, limits);
}

mouse::Interaction StatefulWrapper::mouse_interaction(const Tree& tree, Layout layout, mouse::Cursor cursor,
                                                      const Rectangle& viewport, Renderer& renderer) const {
  return content().widget().mouse_interaction(tree.children.at(0), layout, cursor, viewport, renderer);
}

std::unique_ptr<Overlay> StatefulWrapper::overlay(Tree& tree, Layout layout, Renderer& renderer,
                                                  Vector translation) {
  return content().widget().overlay(tree.children.at(0), layout, renderer, translation);
}

void StatefulWrapper::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
  content().widget().operate(tree.children.at(0), layout, renderer, operation);
}

void StatefulWrapper::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor,
                             Renderer& renderer, Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  content().widget().update(tree.children.at(0), event, layout, cursor, renderer, clipboard, shell, viewport);
}

void StatefulWrapper::draw(const Tree& tree, Renderer& renderer, const Theme& theme, const Style& style,
                           Layout layout, mouse::Cursor cursor, const Rectangle& viewport) const {
  content().widget().draw(tree.children.at(0), renderer, theme, style, layout, cursor, viewport);
}

}  // namespace tarvik::ui
