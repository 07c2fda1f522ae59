#include "tarvik/ui/qt/accessibility_bridge.h"

#include <QGuiApplication>
#include <mutex>

namespace tarvik::ui::qt {

namespace {

std::map<const QObject*, AccessibilityBridge*>& bridges() {
  static std::map<const QObject*, AccessibilityBridge*> map;
  return map;
}

constexpr const char* kCollapseAction = "collapse";

QAccessible::Role qt_role(a11y::Role r) {
  using R = a11y::Role;
  switch (r) {
    case R::Window: return QAccessible::Window;
    case R::Heading: return QAccessible::Heading;
    case R::Button: return QAccessible::Button;
    case R::Switch: return QAccessible::Button;  // a checkable button
    case R::CheckBox: return QAccessible::CheckBox;
    case R::RadioButton: return QAccessible::RadioButton;
    case R::RadioGroup: return QAccessible::Grouping;
    case R::ComboBox: return QAccessible::ComboBox;
    case R::Tab: return QAccessible::PageTab;
    case R::TextInput:
    case R::MultilineTextInput: return QAccessible::EditableText;
    case R::Label: return QAccessible::StaticText;
    case R::Image: return QAccessible::Graphic;
    case R::Status: return QAccessible::StatusBar;
    case R::TabList: return QAccessible::PageTabList;
    case R::Paragraph: return QAccessible::Paragraph;
    case R::Document: return QAccessible::Document;
    case R::List:
    case R::ListBox: return QAccessible::List;
    case R::ListItem:
    case R::ListBoxOption: return QAccessible::ListItem;
  }
  return QAccessible::NoRole;
}

class NodeInterface final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  // The bridge is looked up through the window each time, so an interface that a
  // client still holds after its bridge went away is merely invalid.
  NodeInterface(QWindow* window, a11y::NodeId id) : window_(window), id_(id) {}

  bool isValid() const override { return node() != nullptr; }
  QObject* object() const override { return id_ == root_id() ? static_cast<QObject*>(window()) : nullptr; }
  QWindow* window() const override { return window_.data(); }

  QAccessibleInterface* parent() const override {
    if (!isValid() || id_ == root_id()) return QAccessible::queryAccessibleInterface(qApp);
    auto p = bridge()->parent_of(id_);
    return p ? bridge()->node(*p) : bridge()->root();
  }
  QAccessibleInterface* child(int index) const override {
    const a11y::Node* n = node();
    if (n == nullptr || index < 0 || static_cast<std::size_t>(index) >= n->children.size()) return nullptr;
    return bridge()->node(n->children[static_cast<std::size_t>(index)]);
  }
  int childCount() const override {
    const a11y::Node* n = node();
    return n != nullptr ? static_cast<int>(n->children.size()) : 0;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* c = dynamic_cast<const NodeInterface*>(child);
    const a11y::Node* n = node();
    if (c == nullptr || n == nullptr) return -1;
    for (std::size_t i = 0; i < n->children.size(); ++i) {
      if (n->children[i] == c->id_) return static_cast<int>(i);
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i) {
      QAccessibleInterface* c = child(i);
      if (c != nullptr && c->rect().contains(x, y)) return c;
    }
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    if (!isValid()) return nullptr;
    const a11y::NodeId f = bridge()->tree().focus;
    return f == id_ ? nullptr : bridge()->node(f);
  }

  QString text(QAccessible::Text t) const override {
    const a11y::Node* n = node();
    if (n == nullptr) return {};
    auto q = [](const std::optional<std::string>& s) { return s ? QString::fromStdString(*s) : QString(); };
    switch (t) {
      case QAccessible::Name:
        // A label's text is its value; it is also what a client reads as its name.
        return n->label ? q(n->label) : (n->role == a11y::Role::Label ? q(n->value) : QString());
      case QAccessible::Description: return q(n->description);
      case QAccessible::Value: return q(n->value);
      default: return {};
    }
  }
  void setText(QAccessible::Text t, const QString& text) override {
    const a11y::Node* n = node();
    if (n == nullptr || t != QAccessible::Value || !n->actions.has(a11y::Action::SetValue)) return;
    a11y::requests().push(a11y::Request{a11y::Action::SetValue, id_, text.toStdString()});
  }

  QRect rect() const override {
    const a11y::Node* n = node();
    if (n == nullptr || window() == nullptr) return {};
    if (id_ == root_id()) return QRect(window()->mapToGlobal(QPoint(0, 0)), window()->size());
    if (!n->bounds) return {};
    const double s = bridge()->scale();
    const QRectF r(n->bounds->left * s, n->bounds->top * s, (n->bounds->right - n->bounds->left) * s,
                   (n->bounds->bottom - n->bounds->top) * s);
    return QRect(window()->mapToGlobal(r.topLeft().toPoint()), r.size().toSize());
  }

  QAccessible::Role role() const override {
    const a11y::Node* n = node();
    return n != nullptr ? qt_role(n->role) : QAccessible::NoRole;
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    const a11y::Node* n = node();
    if (n == nullptr) {
      s.invalid = true;
      return s;
    }
    s.disabled = n->disabled;
    s.focusable = n->actions.has(a11y::Action::Focus);
    s.focused = bridge()->tree().focus == id_ && (id_ != root_id() || bridge()->window_focused());
    if (id_ == root_id()) s.active = bridge()->window_focused();
    if (n->toggled) {
      s.checkable = true;
      s.checked = *n->toggled;
    }
    if (n->selected) {
      s.selectable = true;
      s.selected = *n->selected;
    }
    if (n->expanded) {
      s.expandable = true;
      s.expanded = *n->expanded;
      s.collapsed = !*n->expanded;
    }
    if (n->role == a11y::Role::TextInput || n->role == a11y::Role::MultilineTextInput) {
      s.editable = true;
      s.multiLine = n->role == a11y::Role::MultilineTextInput;
      s.readOnly = !n->actions.has(a11y::Action::SetValue);
    }
    if (n->live_polite) s.hasPopup = false;
    return s;
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  // Actions.
  QStringList actionNames() const override {
    QStringList out;
    const a11y::Node* n = node();
    if (n == nullptr) return out;
    if (n->actions.has(a11y::Action::Click)) out << pressAction();
    if (n->actions.has(a11y::Action::Focus)) out << setFocusAction();
    if (n->actions.has(a11y::Action::Increment)) out << increaseAction();
    if (n->actions.has(a11y::Action::Decrement)) out << decreaseAction();
    if (n->actions.has(a11y::Action::Expand)) out << showMenuAction();
    if (n->actions.has(a11y::Action::Collapse)) out << QString::fromLatin1(kCollapseAction);
    return out;
  }
  void doAction(const QString& name) override {
    std::optional<a11y::Action> a;
    if (name == pressAction()) a = a11y::Action::Click;
    else if (name == setFocusAction()) a = a11y::Action::Focus;
    else if (name == increaseAction()) a = a11y::Action::Increment;
    else if (name == decreaseAction()) a = a11y::Action::Decrement;
    else if (name == showMenuAction()) a = a11y::Action::Expand;
    else if (name == QLatin1String(kCollapseAction)) a = a11y::Action::Collapse;
    const a11y::Node* n = node();
    if (!a || n == nullptr || !n->actions.has(*a)) return;
    a11y::requests().push(a11y::Request{*a, id_, std::nullopt});
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  a11y::NodeId id() const { return id_; }

 private:
  AccessibilityBridge* bridge() const { return window_ ? AccessibilityBridge::of(window_.data()) : nullptr; }
  const a11y::Node* node() const {
    AccessibilityBridge* b = bridge();
    return b != nullptr ? b->find(id_) : nullptr;
  }
  a11y::NodeId root_id() const {
    AccessibilityBridge* b = bridge();
    return b != nullptr ? b->tree().root : 1;
  }

  QPointer<QWindow> window_;
  a11y::NodeId id_;
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto it = bridges().find(object);
  if (it == bridges().end()) return nullptr;
  return new NodeInterface(static_cast<QWindow*>(object), it->second->tree().root);
}

class ActivationObserver final : public QAccessible::ActivationObserver {
 public:
  explicit ActivationObserver(std::function<void()> on_active) : on_active_(std::move(on_active)) {}
  void accessibilityActiveChanged(bool active) override {
    if (!active) return;
    const bool was = a11y::screen_reader_active().exchange(true);
    if (!was && on_active_) on_active_();
  }

 private:
  std::function<void()> on_active_;
};

}  // namespace

AccessibilityBridge::AccessibilityBridge(QWindow& window) : window_(&window) {
  a11y::Node placeholder;
  placeholder.role = a11y::Role::Window;
  tree_.nodes.emplace_back(1, placeholder);
  tree_.root = 1;
  tree_.focus = 1;
  bridges()[&window] = this;
}

AccessibilityBridge::~AccessibilityBridge() {
  for (const auto& [id, qid] : registered_) QAccessible::deleteAccessibleInterface(qid);
  for (auto it = bridges().begin(); it != bridges().end();) {
    it = it->second == this ? bridges().erase(it) : std::next(it);
  }
}

AccessibilityBridge* AccessibilityBridge::of(const QObject* window) {
  auto it = bridges().find(window);
  return it == bridges().end() ? nullptr : it->second;
}

const a11y::Node* AccessibilityBridge::find(a11y::NodeId id) const { return tree_.find(id); }

std::optional<a11y::NodeId> AccessibilityBridge::parent_of(a11y::NodeId id) const {
  auto it = parents_.find(id);
  if (it == parents_.end()) return std::nullopt;
  return it->second;
}

double AccessibilityBridge::scale() const {
  const a11y::Node* root = find(tree_.root);
  const double s = root != nullptr && root->transform ? (*root->transform)[0] : 1.0;
  const double dpr = window_ ? window_->devicePixelRatio() : 1.0;
  return s / (dpr > 0 ? dpr : 1.0);
}

QAccessibleInterface* AccessibilityBridge::root() {
  return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
}

QAccessibleInterface* AccessibilityBridge::node(a11y::NodeId id) {
  if (id == tree_.root) return root();
  if (find(id) == nullptr) return nullptr;
  auto it = registered_.find(id);
  if (it == registered_.end()) {
    it = registered_.emplace(id, QAccessible::registerAccessibleInterface(new NodeInterface(window_.data(), id))).first;
  }
  return QAccessible::accessibleInterface(it->second);
}

void AccessibilityBridge::update(const a11y::TreeUpdate& update) {
  const a11y::NodeId old_focus = tree_.focus;
  std::map<a11y::NodeId, a11y::Node> before;
  for (const auto& [id, n] : tree_.nodes) before.emplace(id, n);
  tree_ = update;
  parents_.clear();
  for (const auto& [id, n] : tree_.nodes) {
    for (a11y::NodeId c : n.children) parents_[c] = id;
  }
  // Interfaces of nodes that are gone go too.
  for (auto it = registered_.begin(); it != registered_.end();) {
    if (find(it->first) == nullptr) {
      QAccessible::deleteAccessibleInterface(it->second);
      it = registered_.erase(it);
    } else {
      ++it;
    }
  }
  if (!QAccessible::isActive() || !window_) return;
  bool structure = false;
  for (const auto& [id, n] : tree_.nodes) {
    auto b = before.find(id);
    if (b == before.end() || b->second.children != n.children) structure = true;
    if (b == before.end()) continue;
    if (QAccessibleInterface* iface = node(id)) {
      if (b->second.label != n.label) {
        QAccessibleEvent e(iface, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&e);
      }
      if (b->second.value != n.value) {
        QAccessibleValueChangeEvent e(iface, QString::fromStdString(n.value.value_or("")));
        QAccessible::updateAccessibility(&e);
      }
    }
  }
  if (structure) {
    if (QAccessibleInterface* r = root()) {
      QAccessibleEvent e(r, QAccessible::ObjectReorder);
      QAccessible::updateAccessibility(&e);
    }
  }
  if (tree_.focus != old_focus && window_focused_) {
    if (QAccessibleInterface* f = node(tree_.focus)) {
      QAccessibleEvent e(f, QAccessible::Focus);
      QAccessible::updateAccessibility(&e);
    }
  }
}

void AccessibilityBridge::set_window_focused(bool focused) {
  window_focused_ = focused;
  if (!focused || !QAccessible::isActive()) return;
  if (QAccessibleInterface* f = node(tree_.focus)) {
    QAccessibleEvent e(f, QAccessible::Focus);
    QAccessible::updateAccessibility(&e);
  }
}

void install_accessibility(std::function<void()> on_active) {
  static std::once_flag once;
  std::call_once(once, [&] {
    QAccessible::installFactory(factory);
    static ActivationObserver observer(std::move(on_active));
    QAccessible::installActivationObserver(&observer);
    if (QAccessible::isActive()) observer.accessibilityActiveChanged(true);
  });
}

}  // namespace tarvik::ui::qt
