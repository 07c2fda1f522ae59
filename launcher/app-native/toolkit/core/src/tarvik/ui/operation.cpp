#include "tarvik/ui/operation.h"

#include <algorithm>
#include <vector>

namespace tarvik::ui {
namespace operation {

namespace {

bool matches(const Id* id, const Id& wanted) { return id != nullptr && *id == wanted; }

class FocusById final : public Operation {
 public:
  explicit FocusById(Id id) : id_(std::move(id)) {}
  void focusable(const Id* id, const Rectangle&, Focusable& state) override {
    if (matches(id, id_)) {
      state.focus();
    } else {
      state.unfocus();
    }
  }

 private:
  Id id_;
};

// Focuses the n-th focusable in tree order and unfocuses the rest.
class FocusNth final : public Operation {
 public:
  explicit FocusNth(std::size_t n) : n_(n) {}
  void focusable(const Id*, const Rectangle&, Focusable& state) override {
    if (seen_++ == n_) {
      state.focus();
    } else {
      state.unfocus();
    }
  }

 private:
  std::size_t n_;
  std::size_t seen_ = 0;
};

// First pass of focus next / previous: counts the focusables and finds the focused one.
class CountFocusables final : public Operation {
 public:
  explicit CountFocusables(bool forward) : forward_(forward) {}
  void focusable(const Id*, const Rectangle&, Focusable& state) override {
    if (!focused_ && state.is_focused()) focused_ = total_;
    ++total_;
  }
  Outcome finish() override {
    if (total_ == 0) return Outcome::none();
    std::size_t target;
    if (!focused_) {
      target = forward_ ? 0 : total_ - 1;
    } else if (forward_) {
      target = (*focused_ + 1) % total_;
    } else {
      target = (*focused_ + total_ - 1) % total_;
    }
    return Outcome::chain(std::make_unique<FocusNth>(target));
  }

 private:
  bool forward_;
  std::size_t total_ = 0;
  std::optional<std::size_t> focused_;
};

class FocusWithin final : public Operation {
 public:
  explicit FocusWithin(Id id) : id_(std::move(id)) {}
  void container(const Id* id, const Rectangle&) override { armed_ = matches(id, id_); }
  void traverse(const std::function<void(Operation&)>& children) override {
    bool enter = armed_;
    armed_ = false;
    if (enter) ++inside_;
    children(*this);
    if (enter) --inside_;
  }
  void focusable(const Id*, const Rectangle&, Focusable& state) override {
    armed_ = false;
    if (inside_ > 0 && !done_) {
      state.focus();
      done_ = true;
    } else {
      state.unfocus();
    }
  }

 private:
  Id id_;
  bool armed_ = false;
  int inside_ = 0;
  bool done_ = false;
};

class UnfocusAll final : public Operation {
 public:
  void focusable(const Id*, const Rectangle&, Focusable& state) override { state.unfocus(); }
};

class FindFocused final : public Operation {
 public:
  void focusable(const Id* id, const Rectangle&, Focusable& state) override {
    if (!found_ && state.is_focused()) found_ = id != nullptr ? *id : Id();
  }
  Outcome finish() override { return Outcome::some(found_); }

 private:
  std::optional<Id> found_;
};

class Reveal final : public Operation {
 public:
  explicit Reveal(Id id) : id_(std::move(id)) {}

  void traverse(const std::function<void(Operation&)>& children) override {
    bool entered = false;
    if (pending_) {
      frames_.push_back(*pending_);
      pending_.reset();
      entered = true;
    }
    children(*this);
    if (entered) frames_.pop_back();
  }
  void container(const Id* id, const Rectangle& bounds) override { check(id, bounds); }
  void focusable(const Id* id, const Rectangle& bounds, Focusable&) override { check(id, bounds); }
  void text_input(const Id* id, const Rectangle& bounds, TextInputControl&) override { check(id, bounds); }
  void text(const Id* id, const Rectangle& bounds, std::string_view) override { check(id, bounds); }
  void custom(const Id* id, const Rectangle& bounds, CustomValue) override { check(id, bounds); }
  void scrollable(const Id* id, const Rectangle& bounds, const Rectangle& content_bounds, Vector translation,
                  ScrollableControl& state) override {
    check(id, bounds);
    pending_ = Frame{bounds, content_bounds, translation, &state};
  }

 private:
  struct Frame {
    Rectangle bounds;
    Rectangle content_bounds;
    Vector translation;
    ScrollableControl* control;
  };

  static float reveal_axis(float start, float length, float offset, float view, float content_start,
                           float content_length) {
    float top = start - content_start;
    float bottom = top + length;
    float next = offset;
    if (top < offset || length > view) {
      next = top;
    } else if (bottom > offset + view) {
      next = bottom - view;
    }
    return std::clamp(next, 0.f, std::max(0.f, content_length - view));
  }

  void check(const Id* id, const Rectangle& bounds) {
    if (done_ || !matches(id, id_)) return;
    done_ = true;
    Rectangle target = bounds;
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
      const Frame& f = *it;
      AbsoluteOffset next{
          reveal_axis(target.x, target.width, f.translation.x, f.bounds.width, f.content_bounds.x,
                      f.content_bounds.width),
          reveal_axis(target.y, target.height, f.translation.y, f.bounds.height, f.content_bounds.y,
                      f.content_bounds.height)};
      f.control->scroll_to(next);
      // Seen from the enclosing scrollable, the target now sits where this one shows it.
      target = target.translated(Vector{-next.x, -next.y}).intersection(f.bounds);
      if (target.empty()) target = Rectangle{f.bounds.x, f.bounds.y, f.bounds.width, f.bounds.height};
    }
  }

  Id id_;
  std::vector<Frame> frames_;
  std::optional<Frame> pending_;
  bool done_ = false;
};

template <class F>
class OnScrollable final : public Operation {
 public:
  OnScrollable(Id id, F f) : id_(std::move(id)), f_(std::move(f)) {}
  void scrollable(const Id* id, const Rectangle& bounds, const Rectangle& content_bounds, Vector,
                  ScrollableControl& state) override {
    if (matches(id, id_)) f_(state, bounds, content_bounds);
  }

 private:
  Id id_;
  F f_;
};

template <class F>
std::unique_ptr<Operation> on_scrollable(Id id, F f) {
  return std::make_unique<OnScrollable<F>>(std::move(id), std::move(f));
}

}  // namespace

std::unique_ptr<Operation> focus(Id id) { return std::make_unique<FocusById>(std::move(id)); }
std::unique_ptr<Operation> focus_next() { return std::make_unique<CountFocusables>(true); }
std::unique_ptr<Operation> focus_previous() { return std::make_unique<CountFocusables>(false); }
std::unique_ptr<Operation> focus_within(Id container) { return std::make_unique<FocusWithin>(std::move(container)); }
std::unique_ptr<Operation> unfocus_all() { return std::make_unique<UnfocusAll>(); }
std::unique_ptr<Operation> find_focused() { return std::make_unique<FindFocused>(); }
std::unique_ptr<Operation> reveal(Id id) { return std::make_unique<Reveal>(std::move(id)); }

std::unique_ptr<Operation> snap_to(Id scrollable, RelativeOffset offset) {
  return on_scrollable(std::move(scrollable),
                       [offset](ScrollableControl& s, const Rectangle&, const Rectangle&) { s.snap_to(offset); });
}

std::unique_ptr<Operation> scroll_to(Id scrollable, AbsoluteOffset offset) {
  return on_scrollable(std::move(scrollable),
                       [offset](ScrollableControl& s, const Rectangle&, const Rectangle&) { s.scroll_to(offset); });
}

std::unique_ptr<Operation> scroll_by(Id scrollable, AbsoluteOffset delta) {
  return on_scrollable(std::move(scrollable), [delta](ScrollableControl& s, const Rectangle& b,
                                                      const Rectangle& c) { s.scroll_by(delta, b, c); });
}

std::optional<std::any> run(std::unique_ptr<Operation> op, const std::function<void(Operation&)>& run_once) {
  // A chain that never settles would hang the program; no built-in chains more than once.
  for (int round = 0; op && round < 64; ++round) {
    run_once(*op);
    Outcome outcome = op->finish();
    if (auto* value = std::get_if<std::any>(&outcome.value)) return std::move(*value);
    if (auto* next = std::get_if<std::unique_ptr<Operation>>(&outcome.value)) {
      op = std::move(*next);
      continue;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace operation
}  // namespace tarvik::ui
