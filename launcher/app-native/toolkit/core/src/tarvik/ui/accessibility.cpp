#include "tarvik/ui/accessibility.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>

namespace tarvik::ui {

void HintWrapper::operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) {
  A11yHint hint = hint_;
  operation.custom(nullptr, layout.bounds(), CustomValue(hint));
  Wrapper::operate(tree, layout, renderer, operation);
  A11yHintEnd end;
  operation.custom(nullptr, layout.bounds(), CustomValue(end));
}

namespace a11y {

const Node* TreeUpdate::find(NodeId id) const {
  for (const auto& [nid, node] : nodes) {
    if (nid == id) return &node;
  }
  return nullptr;
}

void RequestQueue::set_waker(std::function<void()> waker) {
  std::lock_guard lock(mutex_);
  waker_ = std::move(waker);
}

void RequestQueue::push(Request r) {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(r));
    wake = waker_;
  }
  if (wake) wake();
}

std::vector<Request> RequestQueue::take_all() {
  std::lock_guard lock(mutex_);
  std::vector<Request> out;
  out.swap(requests_);
  return out;
}

std::size_t RequestQueue::size() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

RequestQueue& requests() {
  static RequestQueue queue;
  return queue;
}

std::atomic<bool>& screen_reader_active() {
  static std::atomic<bool> active{false};
  return active;
}

Role node_role(A11yRole role) {
  static constexpr Role table[] = {
      Role::Button, Role::Switch, Role::CheckBox, Role::RadioButton, Role::RadioGroup, Role::ComboBox,
      Role::Tab,    Role::TextInput, Role::MultilineTextInput, Role::Label, Role::Image, Role::Status,
      Role::TabList, Role::Heading, Role::Paragraph, Role::Document, Role::List, Role::ListItem,
      Role::ListBox, Role::ListBoxOption};
  const auto i = static_cast<std::size_t>(role);
  return i < std::size(table) ? table[i] : Role::Label;
}

}  // namespace a11y

A11yTextServices& a11y_text_services() {
  static A11yTextServices services{
      [](const std::string& s) { return s; },
      [](const std::vector<std::string>& parts) {
        std::string out;
        for (const auto& p : parts) {
          if (p.empty()) continue;
          if (!out.empty()) out += (out.back() == '.' || out.back() == '!' || out.back() == '?') ? " " : ". ";
          out += p;
        }
        return out;
      },
      [](const std::string& s) {
        std::string out;
        bool in_number = false;
        for (char c : s) {
          const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
          if (digit && !in_number) out.push_back('#');
          if (!digit) out.push_back(c);
          in_number = digit;
        }
        return out;
      }};
  return services;
}

// ---- Collecting

namespace {

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

struct CollectScope {
  std::vector<std::size_t> label_texts;
  std::vector<std::pair<std::size_t, bool>> unnamed;
  Vector offset;
  std::size_t controls = 0;
};

struct HintFrame {
  A11yHint hint;
  bool created = false;
  std::size_t node = 0;
};

class Collect final : public Operation {
 public:
  Collect(A11yRequest request, std::vector<A11yNode>* out) : request_(std::move(request)), out_(out) {
    scopes_.emplace_back();
  }

  void traverse(const std::function<void(Operation&)>& children) override {
    Vector offset = scopes_.back().offset;
    if (scroll_armed_) offset = offset + scroll_translation_;
    scroll_armed_ = false;
    CollectScope s;
    s.offset = offset;
    scopes_.push_back(std::move(s));
    children(*this);
    CollectScope done = std::move(scopes_.back());
    scopes_.pop_back();
    for (auto [control, passed_up] : done.unnamed) {
      std::optional<std::size_t> found;
      for (std::size_t t : done.label_texts) {
        if (t > control && !nodes_[t].used_as_label && nodes_[t].role == A11yRole::Label) {
          found = t;
          break;
        }
      }
      if (found) {
        if (nodes_[control].name.empty()) {
          nodes_[*found].used_as_label = true;
          nodes_[control].name = nodes_[*found].name;
        }
      } else if (!passed_up && !scopes_.empty()) {
        scopes_.back().unnamed.emplace_back(control, true);
      }
    }
  }

  void scrollable(const Id*, const Rectangle&, const Rectangle&, Vector translation, ScrollableControl&) override {
    scroll_armed_ = true;
    scroll_translation_ = translation;
  }

  void text_input(const Id*, const Rectangle& bounds, TextInputControl& control) override {
    pending_input_ = std::make_pair(bounds, std::string(control.text()));
  }

  void text(const Id*, const Rectangle& bounds, std::string_view raw) override {
    std::string t = trim(std::string(raw));
    if (t.empty() || hidden()) return;
    for (const auto& h : hints_) {
      if (h.hint.kind == A11yHint::Kind::Summary) return;
    }
    if (!open_.empty()) {
      nodes_[open_.back()].texts.push_back(t);
      return;
    }
    for (auto it = hints_.rbegin(); it != hints_.rend(); ++it) {
      if (it->hint.kind == A11yHint::Kind::Status && it->created) {
        nodes_[it->node].texts.push_back(t);
        return;
      }
    }
    A11yNode n = defaults(bounds);
    n.role = A11yRole::Label;
    for (auto it = hints_.rbegin(); it != hints_.rend(); ++it) {
      if (it->hint.kind == A11yHint::Kind::TextRole) {
        if (it->hint.role != 255) {
          n.role = static_cast<A11yRole>(it->hint.role);
          n.level = it->hint.level;
          n.has_level = it->hint.level != 0;
        }
        break;
      }
    }
    n.name = t;
    const std::size_t i = push(std::move(n));
    for (auto& s : scopes_) s.label_texts.push_back(i);
  }

  void focusable(const Id*, const Rectangle& bounds, Focusable& state) override {
    const std::size_t n = focusables_seen_++;
    if (!open_.empty() && !nodes_[open_.back()].focus_ordinal) {
      A11yNode& node = nodes_[open_.back()];
      node.focus_ordinal = n;
      node.focused = state.is_focused();
      if (node.role == A11yRole::TextInput) {
        auto input = std::move(pending_input_);
        pending_input_.reset();
        if (input && input->first == bounds) node.value = input->second;
      }
      return;
    }
    if (hidden()) return;
    A11yNode node = defaults(bounds);
    auto input = std::move(pending_input_);
    pending_input_.reset();
    if (input && input->first == bounds) {
      node.role = A11yRole::TextInput;
      node.value = input->second;
    } else {
      node.role = A11yRole::MultiLineTextInput;
    }
    node.focus_ordinal = n;
    node.focused = state.is_focused();
    const std::size_t i = push(std::move(node));
    label(i);
    if (nodes_[i].value && *nodes_[i].value == nodes_[i].name) nodes_[i].value = std::string();
  }

  void custom(const Id*, const Rectangle& bounds, CustomValue value) override {
    if (auto* info = value.get<A11yInfo>()) return record(*info, bounds);
    if (value.get<A11yEnd>() != nullptr) return end();
    if (auto* hint = value.get<A11yHint>()) return open_hint(*hint, bounds);
    if (value.get<A11yHintEnd>() != nullptr) return close_hint();
  }

  Outcome finish() override {
    if (out_ != nullptr) *out_ = std::move(nodes_);
    return Outcome::none();
  }

 private:
  bool hidden() const {
    return std::any_of(hints_.begin(), hints_.end(), [](const HintFrame& h) { return h.hint.kind == A11yHint::Kind::Hidden; });
  }
  std::optional<std::size_t> hint_parent() const {
    for (auto it = hints_.rbegin(); it != hints_.rend(); ++it) {
      if (it->created) return it->node;
    }
    return std::nullopt;
  }
  A11yNode defaults(const Rectangle& b) const {
    A11yNode n;
    const Vector o = scopes_.back().offset;
    n.bounds = {b.x - o.x, b.y - o.y, b.width, b.height};
    n.parent = hint_parent();
    return n;
  }
  std::size_t push(A11yNode n) {
    if (n.focus_ordinal || n.target) {
      for (auto& s : scopes_) ++s.controls;
    }
    nodes_.push_back(std::move(n));
    return nodes_.size() - 1;
  }

  void record(A11yInfo& info, const Rectangle& bounds) {
    const std::size_t r = records_seen_++;
    if (request_.kind && request_.target == r) {
      std::visit(
          [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, A11yRequest::Activate>) info.activate = true;
            if constexpr (std::is_same_v<K, A11yRequest::Adjust>) info.step = k.up;
            if constexpr (std::is_same_v<K, A11yRequest::Choose>) info.chosen = k.index;
            if constexpr (std::is_same_v<K, A11yRequest::Expand>) info.expand = k.open;
            if constexpr (std::is_same_v<K, A11yRequest::SetValue>) info.new_value = k.text;
          },
          *request_.kind);
    }
    A11yNode n = defaults(bounds);
    n.name = info.label.value_or("");
    n.value = info.value;
    n.pending_description = info.description;
    n.toggled = info.toggled;
    n.selected = info.selected;
    n.expanded = info.expanded;
    n.role = info.role;
    n.disabled = !info.interactive;
    n.target = r;
    const std::size_t c = push(std::move(n));
    open_.push_back(c);
    if (info.expanded == true && !info.options.empty()) {
      const Rectangle cb = nodes_[c].bounds;
      const float m = static_cast<float>(info.options.size());
      A11yNode box;
      box.role = A11yRole::ListBox;
      box.parent = c;
      box.bounds = {cb.x, cb.y + cb.height, cb.width, m * cb.height};
      nodes_.push_back(std::move(box));
      const std::size_t b = nodes_.size() - 1;
      for (std::size_t i = 0; i < info.options.size(); ++i) {
        A11yNode o;
        o.role = A11yRole::ListBoxOption;
        o.name = info.options[i];
        o.position = i;
        o.parent = b;
        o.target = r;
        o.selected = info.value.has_value() && *info.value == info.options[i];
        o.bounds = {cb.x, cb.y + static_cast<float>(i + 1) * cb.height, cb.width, cb.height};
        nodes_.push_back(std::move(o));
      }
    }
  }

  void end() {
    if (open_.empty()) return;
    const std::size_t c = open_.back();
    open_.pop_back();
    label(c);
    if (nodes_[c].pending_description) nodes_[c].description = *std::move(nodes_[c].pending_description);
    nodes_[c].pending_description.reset();
    if (nodes_[c].role == A11yRole::TextInput && nodes_[c].value && *nodes_[c].value == nodes_[c].name) {
      nodes_[c].value = std::string();
    }
  }

  void open_hint(const A11yHint& hint, const Rectangle& bounds) {
    HintFrame f{hint, false, 0};
    using K = A11yHint::Kind;
    auto create = [&](A11yNode n) {
      f.node = push(std::move(n));
      f.created = true;
    };
    switch (hint.kind) {
      case K::FallbackName:
        if (!open_.empty() && !nodes_[open_.back()].fallback_name) nodes_[open_.back()].fallback_name = hint.text;
        break;
      case K::Status:
        if (!hidden()) {
          A11yNode n = defaults(bounds);
          n.role = A11yRole::Status;
          n.key = hint.text;
          create(std::move(n));
        }
        break;
      case K::Image:
        if (!hidden() && open_.empty()) {
          A11yNode n = defaults(bounds);
          n.role = A11yRole::Image;
          n.name = hint.text;
          create(std::move(n));
        }
        break;
      case K::Node:
        if (!hidden()) {
          A11yNode n = defaults(bounds);
          n.role = static_cast<A11yRole>(hint.role);
          n.name = hint.text;
          create(std::move(n));
        }
        break;
      case K::Summary:
        if (!hidden() && !hint.text.empty()) {
          A11yNode n = defaults(bounds);
          n.role = static_cast<A11yRole>(hint.role);
          n.name = hint.text;
          n.level = hint.level;
          n.has_level = hint.level != 0;
          create(std::move(n));
        }
        break;
      default: break;
    }
    hints_.push_back(std::move(f));
  }

  void close_hint() {
    if (hints_.empty()) return;
    HintFrame f = std::move(hints_.back());
    hints_.pop_back();
    if (f.hint.kind == A11yHint::Kind::Status && f.created) {
      nodes_[f.node].name = a11y_text_services().join_sentences(nodes_[f.node].texts);
    }
  }

  // Settles a node's name and description from what was gathered around it.
  void label(std::size_t index) {
    A11yNode& n = nodes_[index];
    std::string joined;
    for (const auto& t : n.texts) joined += (joined.empty() ? "" : " ") + t;
    if (!n.name.empty()) {
      if (joined != n.name) n.description = joined;
      return;
    }
    const bool digits = !joined.empty() && std::all_of(joined.begin(), joined.end(), [](char c) {
      return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '+';
    });
    if (n.fallback_name && digits) {
      n.name = a11y_text_services().translate(*n.fallback_name);
      n.description = joined;
      return;
    }
    if ((n.role == A11yRole::CheckBox || n.role == A11yRole::RadioButton) && n.texts.size() >= 2) {
      n.name = n.texts[0];
      n.description = a11y_text_services().join_sentences({n.texts.begin() + 1, n.texts.end()});
      return;
    }
    if (!joined.empty() && n.role != A11yRole::ComboBox) {
      n.name = joined;
      return;
    }
    for (auto it = hints_.rbegin(); it != hints_.rend(); ++it) {
      if (it->hint.kind == A11yHint::Kind::Label) {
        n.name = it->hint.text;
        return;
      }
    }
    const bool labelled_kind = n.role == A11yRole::Switch || n.role == A11yRole::CheckBox ||
                               n.role == A11yRole::ComboBox || n.role == A11yRole::TextInput ||
                               n.role == A11yRole::MultiLineTextInput;
    if (labelled_kind && !scopes_.empty()) {
      const CollectScope* scope = nullptr;
      for (std::size_t k = 0; k < 3 && k < scopes_.size(); ++k) {
        const CollectScope& s = scopes_[scopes_.size() - 1 - k];
        if (!s.label_texts.empty()) {
          scope = &s;
          break;
        }
      }
      if (scope != nullptr && scope->controls < 4) {
        std::vector<std::size_t> before;
        for (std::size_t t : scope->label_texts) {
          if (t < index && !nodes_[t].used_as_label && nodes_[t].role == A11yRole::Label) before.push_back(t);
        }
        if (!before.empty()) {
          n.name = nodes_[before[0]].name;
          std::string desc;
          for (std::size_t k = 1; k < before.size() && k < 3; ++k) desc += (desc.empty() ? "" : " ") + nodes_[before[k]].name;
          n.description = desc;
          for (std::size_t k = 0; k < before.size() && k < 3; ++k) nodes_[before[k]].used_as_label = true;
          return;
        }
      }
    }
    if (n.fallback_name) {
      n.name = a11y_text_services().translate(*n.fallback_name);
      return;
    }
    if ((n.role == A11yRole::ComboBox || n.role == A11yRole::TextInput) && n.value &&
        n.value->find_first_not_of(" \t\r\n") != std::string::npos) {
      n.name = *n.value;
      return;
    }
    if ((n.role == A11yRole::Switch || n.role == A11yRole::CheckBox) && !scopes_.empty()) {
      scopes_.back().unnamed.emplace_back(index, false);
    }
  }

  A11yRequest request_;
  std::vector<A11yNode>* out_;
  std::vector<A11yNode> nodes_;
  std::vector<CollectScope> scopes_;
  std::vector<std::size_t> open_;
  std::vector<HintFrame> hints_;
  std::optional<std::pair<Rectangle, std::string>> pending_input_;
  std::size_t focusables_seen_ = 0;
  std::size_t records_seen_ = 0;
  bool scroll_armed_ = false;
  Vector scroll_translation_;
};

struct ScrollContext {
  bool is_scrollable = false;
  Rectangle bounds, content;
  std::size_t ordinal = 0;
  Vector translation;
};

class Focus final : public Operation {
 public:
  Focus(std::optional<std::size_t> focus, std::optional<std::size_t> unfocus, std::optional<ScrollIntoView>* result)
      : focus_(focus), unfocus_(unfocus), result_(result) {}
  void scrollable(const Id*, const Rectangle& b, const Rectangle& c, Vector t, ScrollableControl&) override {
    current_ = {true, b, c, scrollables_++, t};
  }
  void traverse(const std::function<void(Operation&)>& children) override {
    contexts_.push_back(current_);
    current_.is_scrollable = false;
    children(*this);
    contexts_.pop_back();
  }
  void focusable(const Id*, const Rectangle& b, Focusable& state) override {
    const std::size_t n = focusables_++;
    if (focus_ == n) {
      state.focus();
      for (auto it = contexts_.rbegin(); it != contexts_.rend(); ++it) {
        if (!it->is_scrollable) continue;
        auto axis = [](float pos, float size, float vsize, float cpos, float csize, float t) -> std::optional<float> {
          const float range = std::max(csize - vsize, 0.f);
          if (!(range > 0)) return std::nullopt;
          const float p = pos - cpos;
          float wanted;
          if (t > p - 24) wanted = p - 24;
          else if (p + size + 24 > vsize + t) wanted = p + size + 24 - vsize;
          else return std::nullopt;
          const float v = std::min(range, std::max(wanted, 0.f));
          if (std::abs(v - t) > 0.5f) return v;
          return std::nullopt;
        };
        auto x = axis(b.x, b.width, it->bounds.width, it->content.x, it->content.width, it->translation.x);
        auto y = axis(b.y, b.height, it->bounds.height, it->content.y, it->content.height, it->translation.y);
        if ((x || y) && result_ != nullptr) *result_ = ScrollIntoView{it->ordinal, x, y};
        break;
      }
    } else if (unfocus_ == n) {
      state.unfocus();
    }
  }

 private:
  std::optional<std::size_t> focus_, unfocus_;
  std::optional<ScrollIntoView>* result_;
  ScrollContext current_;
  std::vector<ScrollContext> contexts_;
  std::size_t focusables_ = 0, scrollables_ = 0;
};

class Scroll final : public Operation {
 public:
  explicit Scroll(ScrollIntoView r) : r_(r) {}
  void scrollable(const Id*, const Rectangle& b, const Rectangle& c, Vector t, ScrollableControl& s) override {
    if (seen_++ != r_.scrollable_ordinal) return;
    (void)b, (void)c;
    s.scroll_to(AbsoluteOffset{r_.x.value_or(t.x), r_.y.value_or(t.y)});
  }

 private:
  ScrollIntoView r_;
  std::size_t seen_ = 0;
};

}  // namespace

std::unique_ptr<Operation> a11y_collect(A11yRequest request, std::vector<A11yNode>* out) {
  return std::make_unique<Collect>(std::move(request), out);
}

std::unique_ptr<Operation> a11y_focus(std::optional<std::size_t> focus_target, std::optional<std::size_t> unfocus_target,
                                      std::optional<ScrollIntoView>* result) {
  return std::make_unique<Focus>(focus_target, unfocus_target, result);
}

std::unique_ptr<Operation> a11y_scroll(ScrollIntoView request) { return std::make_unique<Scroll>(request); }

// ---- SipHash-1-3 with both keys 0

std::uint64_t siphash13(std::string_view in) {
  auto rotl = [](std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); };
  std::uint64_t v0 = 0x736f6d6570736575ull, v1 = 0x646f72616e646f6dull, v2 = 0x6c7967656e657261ull,
                v3 = 0x7465646279746573ull;
  auto round = [&] {
    v0 += v1, v1 = rotl(v1, 13), v1 ^= v0, v0 = rotl(v0, 32);
    v2 += v3, v3 = rotl(v3, 16), v3 ^= v2;
    v0 += v3, v3 = rotl(v3, 21), v3 ^= v0;
    v2 += v1, v1 = rotl(v1, 17), v1 ^= v2, v2 = rotl(v2, 32);
  };
  const std::size_t n = in.size();
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t m = 0;
    for (int k = 0; k < 8; ++k) m |= static_cast<std::uint64_t>(p[i + static_cast<std::size_t>(k)]) << (8 * k);
    v3 ^= m;
    round();
    v0 ^= m;
  }
  std::uint64_t b = static_cast<std::uint64_t>(n) << 56;
  for (std::size_t k = 0; i + k < n; ++k) b |= static_cast<std::uint64_t>(p[i + k]) << (8 * k);
  v3 ^= b;
  round();
  v0 ^= b;
  v2 ^= 0xff;
  round(), round(), round();
  return v0 ^ v1 ^ v2 ^ v3;
}

// ---- The tree builder

namespace {

std::string le_bytes(std::uint64_t v, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
  return s;
}

constexpr auto kBuildSpacing = std::chrono::milliseconds(150);
constexpr auto kLiveSpacing = std::chrono::seconds(5);

}  // namespace

A11ySent A11yTreeBuilder::build(const std::vector<A11yNode>& recs, const Window& window, Instant now) {
  using namespace a11y;
  const float ui = std::isnan(window.ui_scale) ? 0.1f : std::max(window.ui_scale, 0.1f);
  const double scale = static_cast<double>(window.dpi_scale > 0 ? window.dpi_scale : 1.f) * static_cast<double>(ui);

  // Identifiers: role, identity text and the occurrence among equal records.
  std::vector<NodeId> ids(recs.size());
  std::map<std::uint64_t, std::uint32_t> seen;
  for (std::size_t i = 0; i < recs.size(); ++i) {
    const A11yNode& r = recs[i];
    std::string identity = r.key ? *r.key : r.name;
    if (!r.key && r.role == A11yRole::ComboBox && r.value && *r.value == r.name) identity.clear();
    const std::uint64_t h = siphash13(le_bytes(static_cast<std::uint64_t>(r.role), 8) + identity + "\xff");
    const std::uint32_t occurrence = ++seen[h];
    ids[i] = siphash13(le_bytes(h, 8) + le_bytes(occurrence, 4)) | 4u;
  }

  // The record that repeats the page title gets no node.
  std::optional<std::size_t> title;
  for (std::size_t i = 0; i < recs.size() && !title; ++i) {
    const A11yNode& r = recs[i];
    if (r.used_as_label || r.role != A11yRole::Label) continue;
    const std::string prefix = r.name + " \u00b7 ";
    if (r.name == window.screen_title || window.screen_title.rfind(prefix, 0) == 0) title = i;
  }

  std::vector<NodeId> top{2};
  std::vector<std::vector<NodeId>> kids(recs.size());
  auto skipped = [&](std::size_t i) { return recs[i].used_as_label || title == i; };
  for (std::size_t i = 0; i < recs.size(); ++i) {
    if (skipped(i)) continue;
    if (recs[i].parent && *recs[i].parent < recs.size()) kids[*recs[i].parent].push_back(ids[i]);
    else top.push_back(ids[i]);
  }

  A11ySent sent;
  TreeUpdate& u = sent.update;
  a11y::Node win;
  win.role = Role::Window;
  win.label = window.launcher_name;
  win.transform = std::array<double, 6>{scale, 0, 0, scale, 0, 0};
  win.children = top;
  u.nodes.emplace_back(1, std::move(win));
  a11y::Node heading;
  heading.role = Role::Heading;
  heading.label = window.screen_title;
  heading.level = 0;
  u.nodes.emplace_back(2, std::move(heading));
  NodeId focus = 1;

  for (std::size_t i = 0; i < recs.size(); ++i) {
    if (skipped(i)) continue;
    const A11yNode& r = recs[i];
    a11y::Node n;
    n.role = node_role(r.role);
    std::string name = r.name;
    if (r.key) {
      auto it = live_labels_.find(ids[i]);
      if (it == live_labels_.end()) {
        live_labels_[ids[i]] = {name, now};
      } else if (it->second.first == name) {
      } else if (a11y_text_services().label_text(it->second.first) == a11y_text_services().label_text(name) &&
                 (now < it->second.second || now - it->second.second < kLiveSpacing)) {
        name = it->second.first;
      } else {
        it->second = {name, now};
      }
    }
    if (!name.empty()) {
      if (r.role == A11yRole::Label) n.value = name;
      else n.label = name;
    }
    if (!r.description.empty()) n.description = r.description;
    if (r.value) n.value = *r.value;
    n.toggled = r.toggled;
    n.selected = r.selected;
    n.expanded = r.expanded;
    n.disabled = r.disabled;
    n.live_polite = r.key.has_value();
    if (r.has_level) n.level = r.level == 0 ? 0u : static_cast<std::uint32_t>(r.level - 1);
    n.bounds = Bounds{r.bounds.x, r.bounds.y, static_cast<double>(r.bounds.x) + r.bounds.width,
                      static_cast<double>(r.bounds.y) + r.bounds.height};
    n.children = kids[i];
    if (r.focus_ordinal) n.actions.add(Action::Focus);
    if (!r.disabled) {
      if (r.focus_ordinal || r.target) n.actions.add(Action::Click);
      if (r.role == A11yRole::ComboBox) {
        n.actions.add(Action::Decrement);
        n.actions.add(Action::Increment);
        n.actions.add(r.expanded == true ? Action::Collapse : Action::Expand);
      }
      if (r.role == A11yRole::TextInput && r.target) n.actions.add(Action::SetValue);
    }
    if (r.role == A11yRole::ListBoxOption) n.actions.add(Action::Click);
    if (r.focused) {
      focus = ids[i];
      sent.focused_ordinal = r.focus_ordinal;
    }
    if (r.focus_ordinal || r.target) {
      sent.routes[ids[i]] = A11yRoute{r.focus_ordinal, r.target.has_value(), r.target.value_or(0), r.position, r.role};
    }
    u.nodes.emplace_back(ids[i], std::move(n));
  }
  u.root = 1;
  u.toolkit_name = "tarvik";
  u.focus = focus;
  return sent;
}

void A11yTreeBuilder::on_redraw(std::vector<a11y::Request> requests, const Window& window, const Walk& walk,
                                const Deliver& deliver, Instant now, Shell& shell) {
  if (!requests.empty()) return dispatch(std::move(requests), walk, shell);
  const bool settle_due = settle_until_ && now >= *settle_until_;
  if (!(!last_sent_ || dirty_ || settle_due)) {
    if (settle_until_) shell.request_redraw_at(*settle_until_);
    return;
  }
  if (last_build_ && now < *last_build_ + kBuildSpacing) {
    shell.request_redraw_at(*last_build_ + kBuildSpacing);
    return;
  }
  if (settle_due) settle_until_.reset();
  std::vector<A11yNode> nodes;
  auto op = a11y_collect(A11yRequest{}, &nodes);
  walk(*op);
  op->finish();
  A11ySent sent = build(nodes, window, now);
  last_build_ = now;
  dirty_ = false;
  if (last_sent_ && last_sent_->update == sent.update) return;
  last_sent_ = std::move(sent);
  if (deliver) deliver(last_sent_->update);
}

void A11yTreeBuilder::dispatch(std::vector<a11y::Request> requests, const Walk& walk, Shell& shell) {
  using a11y::Action;
  if (last_sent_) {
    for (auto& req : requests) {
      auto it = last_sent_->routes.find(req.target);
      if (it == last_sent_->routes.end()) continue;
      const A11yRoute route = it->second;
      std::optional<A11yRequest::Kind> kind;
      bool focus_path = false;
      switch (req.action) {
        case Action::Click:
          if (route.position) kind = A11yRequest::Choose{*route.position};
          else if (route.has_target && route.role != A11yRole::TextInput && route.role != A11yRole::MultiLineTextInput)
            kind = A11yRequest::Activate{};
          else focus_path = true;
          break;
        case Action::Focus: focus_path = true; break;
        case Action::Collapse: kind = A11yRequest::Expand{false}; break;
        case Action::Expand: kind = A11yRequest::Expand{true}; break;
        case Action::Decrement: kind = A11yRequest::Adjust{false}; break;
        case Action::Increment: kind = A11yRequest::Adjust{true}; break;
        case Action::SetValue:
          if (!req.value) continue;
          kind = A11yRequest::SetValue{*req.value};
          break;
      }
      if (kind) {
        if (!route.has_target) continue;
        std::vector<A11yNode> ignored;
        auto op = a11y_collect(A11yRequest{route.target, std::move(kind)}, &ignored);
        walk(*op);
      } else if (focus_path && route.focus_ordinal) {
        std::optional<ScrollIntoView> scroll;
        auto op = a11y_focus(route.focus_ordinal, last_sent_->focused_ordinal, &scroll);
        walk(*op);
        if (scroll) {
          auto s = a11y_scroll(*scroll);
          walk(*s);
        }
      }
    }
  }
  dirty_ = true;
  shell.request_redraw();
}

// ---- The root

Node A11yRoot::layout(Tree& tree, Renderer& renderer, const Limits& limits) {
  if (a11y::screen_reader_active().load()) builder_.mark_dirty();
  return Wrapper::layout(tree, renderer, limits);
}

void A11yRoot::update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
                      Clipboard& clipboard, Shell& shell, const Rectangle& viewport) {
  if (a11y::screen_reader_active().load()) {
    if (std::holds_alternative<keyboard::Event>(event.value) || event.is<mouse::ButtonPressed>() ||
        event.is<mouse::ButtonReleased>()) {
      builder_.mark_dirty();
    } else if (event.is<mouse::WheelScrolled>()) {
      builder_.mark_dirty();
      builder_.settle_at(default_clock().monotonic_now() + std::chrono::milliseconds(400));
    } else if (const auto* redraw = event.as<window::RedrawRequested>()) {
      auto walk = [&](Operation& op) { content().widget().operate(tree, layout, renderer, op); };
      builder_.on_redraw(a11y::requests().take_all(), window_, walk, deliver_, redraw->now, shell);
    }
  }
  Wrapper::update(tree, event, layout, cursor, renderer, clipboard, shell, viewport);
}

}  // namespace tarvik::ui
