#pragma once
// Accessibility: the records widgets report to operations (A11yInfo ... A11yEnd,
// hints), the collecting operation that turns a window's widget tree into a flat
// node list, the tree builder that turns that list into a complete tree update for
// the platform bridge (stable node ids, at most one build per 150 ms, nothing sent
// when nothing changed), the dispatch of client requests back to widgets, and the
// window root widget that drives it all on redraws while a client is connected.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tarvik/clock.h"
#include "tarvik/ui/wrapper.h"

namespace tarvik::ui {

// ---- What widgets report

enum class A11yRole : std::uint8_t {
  Button = 0,
  Switch = 1,
  CheckBox = 2,
  RadioButton = 3,
  RadioGroup = 4,
  ComboBox = 5,
  Tab = 6,
  TextInput = 7,
  MultiLineTextInput = 8,
  Label = 9,
  Image = 10,
  Status = 11,
  TabList = 12,
  Heading = 13,
  Paragraph = 14,
  Document = 15,
  List = 16,
  ListItem = 17,
  ListBox = 18,
  ListBoxOption = 19,
};

// The record a control reports through the operation's custom step, followed after
// its content by `A11yEnd`. The operation may fill the request fields, which the
// control reads back after the step.
struct A11yInfo {
  std::vector<std::string> options;
  std::optional<std::string> label;
  std::optional<std::string> description;
  std::optional<std::string> value;
  std::optional<bool> toggled;
  std::optional<bool> selected;
  std::optional<bool> expanded;
  A11yRole role = A11yRole::Button;
  bool interactive = false;
  // Requests from accessibility clients.
  std::optional<std::size_t> chosen;  // entry i of `options` was picked
  bool activate = false;              // press the control
  std::optional<bool> step;           // false: previous value, true: next value
  std::optional<bool> expand;         // true: open the pop-up, false: close it
  std::optional<std::string> new_value;
};

struct A11yEnd {};

// A hint around content, reported before it; `A11yHintEnd` follows the content.
struct A11yHint {
  enum class Kind : std::uint8_t { Label, FallbackName, Status, Hidden, Image, Node, TextRole, Summary };
  Kind kind = Kind::Hidden;
  std::string text;
  std::uint8_t role = 255;  // Node, TextRole, Summary (255 in TextRole: plain labels)
  std::uint8_t level = 0;   // TextRole, Summary
};
struct A11yHintEnd {};

// Reports its hint around its content; everything else passes through.
class HintWrapper final : public Wrapper {
 public:
  HintWrapper(A11yHint hint, Element content) : Wrapper(std::move(content)), hint_(std::move(hint)) {}
  void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override;

 private:
  A11yHint hint_;
};

// ---- What the platform bridge receives

namespace a11y {

using NodeId = std::uint64_t;

enum class Role : std::uint8_t {
  Window, Heading, Button, Switch, CheckBox, RadioButton, RadioGroup, ComboBox, Tab, TextInput,
  MultilineTextInput, Label, Image, Status, TabList, Paragraph, Document, List, ListItem, ListBox, ListBoxOption,
};

enum class Action : std::uint8_t { Click, Focus, Collapse, Expand, Decrement, Increment, SetValue };

struct Actions {
  std::uint8_t bits = 0;
  bool has(Action a) const { return (bits & (1u << static_cast<unsigned>(a))) != 0; }
  void add(Action a) { bits = static_cast<std::uint8_t>(bits | (1u << static_cast<unsigned>(a))); }
  friend bool operator==(const Actions&, const Actions&) = default;
};

struct Bounds {
  double left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

struct Node {
  Role role = Role::Label;
  std::optional<std::string> label;
  std::optional<std::string> description;
  std::optional<std::string> value;
  std::optional<bool> toggled;
  std::optional<bool> selected;
  std::optional<bool> expanded;
  std::optional<std::uint32_t> level;
  std::optional<Bounds> bounds;
  std::optional<std::array<double, 6>> transform;
  std::vector<NodeId> children;
  Actions actions;
  bool live_polite = false;
  bool disabled = false;
  friend bool operator==(const Node&, const Node&) = default;
};

struct TreeUpdate {
  std::vector<std::pair<NodeId, Node>> nodes;
  NodeId root = 1;
  std::string toolkit_name;
  NodeId focus = 1;
  friend bool operator==(const TreeUpdate&, const TreeUpdate&) = default;
  const Node* find(NodeId id) const;
};

// A client's request, as the bridge hands it over.
struct Request {
  Action action = Action::Click;
  NodeId target = 0;
  std::optional<std::string> value;  // set value: the text
};

// Requests from clients, filled on any thread and taken on the user-interface thread.
class RequestQueue {
 public:
  // Called after each push, on the pushing thread (the windows ask for a redraw).
  void set_waker(std::function<void()> waker);
  void push(Request r);
  std::vector<Request> take_all();
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::function<void()> waker_;
};

RequestQueue& requests();
// Set once an assistive client has shown interest; never cleared.
std::atomic<bool>& screen_reader_active();

// The node role for a reported role.
Role node_role(A11yRole role);

}  // namespace a11y

// ---- The collecting operation

struct A11yNode {
  std::optional<std::size_t> position;
  std::optional<std::size_t> parent;
  std::optional<std::size_t> focus_ordinal;
  std::optional<std::size_t> target;
  std::string name;
  std::string description;
  std::vector<std::string> texts;
  std::optional<std::string> value;
  std::optional<std::string> key;
  std::optional<std::string> pending_description;
  Rectangle bounds;
  std::optional<std::string> fallback_name;
  bool has_level = false;
  std::uint8_t level = 0;
  bool disabled = false;
  bool focused = false;
  bool used_as_label = false;
  std::optional<bool> toggled, selected, expanded;
  A11yRole role = A11yRole::Label;
};

struct A11yRequest {
  struct Activate {};
  struct Adjust { bool up = true; };
  struct Choose { std::size_t index = 0; };
  struct Expand { bool open = true; };
  struct SetValue { std::string text; };
  using Kind = std::variant<Activate, Adjust, Choose, Expand, SetValue>;
  std::size_t target = 0;
  std::optional<Kind> kind;
};

// The language services names are made with; the defaults keep texts as they are and
// join sentences with ". ".
struct A11yTextServices {
  std::function<std::string(const std::string&)> translate;
  std::function<std::string(const std::vector<std::string>&)> join_sentences;
  // Masks the numbers of a text, so that texts differing only in numbers compare equal.
  std::function<std::string(const std::string&)> label_text;
};
A11yTextServices& a11y_text_services();

// Walks a tree (run it with `UserInterface::operate` or a widget's operate) and
// collects its nodes; a request is delivered to the record whose running number
// equals its target.
std::unique_ptr<Operation> a11y_collect(A11yRequest request, std::vector<A11yNode>* out);

// Moves the keyboard focus to focusable number `focus_target` (unfocusing number
// `unfocus_target`) and, when needed, scrolls the innermost scrollable around it.
struct ScrollIntoView {
  std::size_t scrollable_ordinal = 0;
  std::optional<float> x, y;
};
std::unique_ptr<Operation> a11y_focus(std::optional<std::size_t> focus_target,
                                      std::optional<std::size_t> unfocus_target,
                                      std::optional<ScrollIntoView>* result);
std::unique_ptr<Operation> a11y_scroll(ScrollIntoView request);

// ---- The tree builder

std::uint64_t siphash13(std::string_view bytes);  // both keys 0

struct A11yRoute {
  std::optional<std::size_t> focus_ordinal;
  bool has_target = false;
  std::size_t target = 0;
  std::optional<std::size_t> position;
  A11yRole role = A11yRole::Button;
};

struct A11ySent {
  a11y::TreeUpdate update;
  std::map<a11y::NodeId, A11yRoute> routes;
  std::optional<std::size_t> focused_ordinal;
};

// Per window: what was built and sent, and when the next build is due.
class A11yTreeBuilder {
 public:
  struct Window {
    std::string launcher_name;
    std::string screen_title;
    float ui_scale = 1;
    float dpi_scale = 1;  // the window's dots per inch / 96
  };
  // Runs a walk of the window's tree with an operation.
  using Walk = std::function<void(Operation&)>;
  // Hands a new update to the bridge.
  using Deliver = std::function<void(const a11y::TreeUpdate&)>;

  // On a redraw at `now`: dispatches `requests` when there are any, else builds the
  // tree when due and delivers it when it differs from the last one.
  void on_redraw(std::vector<a11y::Request> requests, const Window& window, const Walk& walk, const Deliver& deliver,
                 Instant now, Shell& shell);
  // Builds the update from collected nodes (no throttle, no delivery).
  A11ySent build(const std::vector<A11yNode>& nodes, const Window& window, Instant now);

  void mark_dirty() { dirty_ = true; }
  void settle_at(Instant t) { settle_until_ = t; }
  bool dirty() const { return dirty_; }
  std::optional<Instant> settle_until() const { return settle_until_; }
  const std::optional<A11ySent>& last_sent() const { return last_sent_; }

 private:
  void dispatch(std::vector<a11y::Request> requests, const Walk& walk, Shell& shell);

  std::optional<A11ySent> last_sent_;
  std::optional<Instant> last_build_;
  std::optional<Instant> settle_until_;
  bool dirty_ = false;
  std::map<a11y::NodeId, std::pair<std::string, Instant>> live_labels_;
};

// Goes around a window's page: while a client is connected it marks the tree stale
// on input and, on every redraw, hands the queued requests and the window's tree to
// the builder. Adds no level to the widget tree.
class A11yRoot final : public Wrapper {
 public:
  A11yRoot(Element content, A11yTreeBuilder& builder, A11yTreeBuilder::Window window,
           A11yTreeBuilder::Deliver deliver)
      : Wrapper(std::move(content)), builder_(builder), window_(std::move(window)), deliver_(std::move(deliver)) {}
  Node layout(Tree& tree, Renderer& renderer, const Limits& limits) override;
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override;

 private:
  A11yTreeBuilder& builder_;
  A11yTreeBuilder::Window window_;
  A11yTreeBuilder::Deliver deliver_;
};

}  // namespace tarvik::ui
