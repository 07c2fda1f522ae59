#pragma once
// The persistent widget state tree. Views are rebuilt on every redraw; the tree is
// kept, and each new widget is matched to the state at its position. A widget keeps
// its state while the widget at that position has the same tag, and gets a fresh one
// when the tag changes.
#include <memory>
#include <span>
#include <typeinfo>
#include <utility>
#include <vector>

namespace tarvik::ui {

class Widget;
class Element;

namespace detail {
template <class T>
inline constexpr char tag_key = 0;
inline constexpr char stateless_key = 0;
}  // namespace detail

// Identifies the kind of state a widget keeps.
class Tag {
 public:
  static Tag stateless() { return Tag(&detail::stateless_key); }
  template <class T>
  static Tag of() { return Tag(&detail::tag_key<T>); }
  friend bool operator==(const Tag&, const Tag&) = default;

 private:
  explicit Tag(const void* key) : key_(key) {}
  const void* key_;
};

// An owned value of any type, or nothing.
class State {
 public:
  State() = default;
  template <class T>
  static State make(T value) {
    State s;
    s.ptr_ = std::shared_ptr<void>(new T(std::move(value)), [](void* p) { delete static_cast<T*>(p); });
    s.type_ = &typeid(T);
    return s;
  }
  bool empty() const { return ptr_ == nullptr; }
  template <class T>
  T* get() {
    return (type_ != nullptr && *type_ == typeid(T)) ? static_cast<T*>(ptr_.get()) : nullptr;
  }
  template <class T>
  const T* get() const {
    return (type_ != nullptr && *type_ == typeid(T)) ? static_cast<const T*>(ptr_.get()) : nullptr;
  }

 private:
  std::shared_ptr<void> ptr_;  // never shared: a State moves with its tree
  const std::type_info* type_ = nullptr;
};

struct Tree {
  Tag tag = Tag::stateless();
  State state;
  std::vector<Tree> children;

  Tree() = default;
  // A fresh tree for `widget`: its tag, its initial state, its children's trees.
  explicit Tree(const Widget& widget);
  explicit Tree(const Element& element);

  // Matches `widget` against this tree: same tag keeps the state and diffs the
  // children; another tag replaces the whole subtree.
  void diff(Widget& widget);
  void diff(Element& element);
  // Diffs children by position; extra trees are dropped, missing ones created.
  void diff_children(std::span<Element> elements);
  void diff_children(std::span<Element* const> elements);

  // The state as T; it must be the type the widget's `state()` made.
  template <class T>
  T& state_as() {
    T* p = state.get<T>();
    if (p == nullptr) throw std::bad_cast();
    return *p;
  }
  template <class T>
  const T& state_as() const {
    const T* p = state.get<T>();
    if (p == nullptr) throw std::bad_cast();
    return *p;
  }
};

}  // namespace tarvik::ui
