// Accessibility: collecting a widget tree, building the bridge's tree from it,
// dispatching client requests back to widgets, and focus with scroll-into-view.
#include <gtest/gtest.h>

#include "test_messages.h"
#include "tarvik/ui/accessibility.h"
#include "tarvik/ui/testing/harness.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/scrollable.h"
#include "tarvik/ui/widgets/text.h"

namespace tarvik::ui {
namespace {

using namespace std::chrono_literals;
using test::AppMsg;
using testing::Harness;

struct ReporterState final : Focusable {
  bool focused = false;
  bool activate = false;
  std::optional<std::size_t> chosen;
  bool is_focused() const override { return focused; }
  void focus() override { focused = true; }
  void unfocus() override { focused = false; }
};

// A control that reports itself as a focus wrapper does: its record, its focusable,
// its content, the end marker; a delivered press publishes on the next update.
class Reporter final : public StatefulWrapper {
 public:
  Reporter(Element content, A11yInfo info, Message press = AppMsg::Pressed)
      : StatefulWrapper(std::move(content)), info_(std::move(info)), press_(std::move(press)) {}
  Tag tag() const override { return Tag::of<ReporterState>(); }
  State state() const override { return State::make(ReporterState{}); }
  void operate(Tree& tree, Layout layout, Renderer& renderer, Operation& operation) override {
    auto& st = tree.state_as<ReporterState>();
    A11yInfo info = info_;
    operation.custom(nullptr, layout.bounds(), CustomValue(info));
    if (info.activate) st.activate = true;
    if (info.chosen) st.chosen = info.chosen;
    if (info_.interactive) operation.focusable(nullptr, layout.bounds(), st);
    StatefulWrapper::operate(tree, layout, renderer, operation);
    A11yEnd end;
    operation.custom(nullptr, layout.bounds(), CustomValue(end));
  }
  void update(Tree& tree, const Event& event, Layout layout, mouse::Cursor cursor, Renderer& renderer,
              Clipboard& clipboard, Shell& shell, const Rectangle& viewport) override {
    auto& st = tree.state_as<ReporterState>();
    if (st.activate) {
      st.activate = false;
      shell.publish(press_);
    }
    StatefulWrapper::update(tree, event, layout, cursor, renderer, clipboard, shell, viewport);
  }

 private:
  A11yInfo info_;
  Message press_;
};

Element control(const std::string& caption, Message press = AppMsg::Pressed) {
  A11yInfo info;
  info.role = A11yRole::Button;
  info.interactive = true;
  return Reporter(container(text(caption)).height(px(30)), info, std::move(press));
}

std::vector<A11yNode> collect(Harness& h, A11yRequest request = {}) {
  std::vector<A11yNode> nodes;
  auto op = a11y_collect(std::move(request), &nodes);
  h.operate_with(*op);
  op->finish();
  return nodes;
}

const A11yTreeBuilder::Window kWindow{"Tarvik", "Library \u00b7 Groups", 1.f, 1.f};

TEST(A11yCollect, TextsNameTheirControlAndLabelsStandAlone) {
  Harness h(Size{400, 400});
  h.view(column(text("Library"), text("   "), control("Play"),
                HintWrapper(A11yHint{A11yHint::Kind::Hidden, "", 255, 0}, column(text("secret"), control("Kept")))));
  auto nodes = collect(h);
  ASSERT_EQ(nodes.size(), 3u);  // the blank text makes nothing; the hidden label neither
  EXPECT_EQ(nodes[0].role, A11yRole::Label);
  EXPECT_EQ(nodes[0].name, "Library");
  EXPECT_EQ(nodes[1].role, A11yRole::Button);
  EXPECT_EQ(nodes[1].name, "Play");  // the caption inside the control names it
  EXPECT_EQ(nodes[1].texts, std::vector<std::string>{"Play"});
  EXPECT_EQ(nodes[1].focus_ordinal, std::optional<std::size_t>(0));
  EXPECT_EQ(nodes[1].target, std::optional<std::size_t>(0));
  // A record inside a hidden hint is still reported; its caption, hidden, names nothing.
  EXPECT_EQ(nodes[2].role, A11yRole::Button);
  EXPECT_EQ(nodes[2].name, "");
  EXPECT_EQ(nodes[1].bounds, (Rectangle{0, 42, 32, 30}));  // below the two texts of 21 each
}

TEST(A11yCollect, AnOpenComboBoxAddsItsListAndOptions) {
  Harness h(Size{400, 400});
  A11yInfo info;
  info.role = A11yRole::ComboBox;
  info.interactive = true;
  info.label = "Language";
  info.value = "Deutsch";
  info.expanded = true;
  info.options = {"English", "Deutsch", "Fran\u00e7ais"};
  h.view(Reporter(container(text("Deutsch")).height(px(20)).width(px(100)), info));
  auto nodes = collect(h);
  ASSERT_EQ(nodes.size(), 5u);
  EXPECT_EQ(nodes[1].role, A11yRole::ListBox);
  EXPECT_EQ(nodes[1].parent, std::optional<std::size_t>(0));
  EXPECT_EQ(nodes[1].bounds, (Rectangle{0, 20, 100, 60}));
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(nodes[2 + i].role, A11yRole::ListBoxOption);
    EXPECT_EQ(nodes[2 + i].position, std::optional<std::size_t>(i));
    EXPECT_EQ(nodes[2 + i].selected, std::optional<bool>(i == 1));
    EXPECT_EQ(nodes[2 + i].bounds.y, 20.f * static_cast<float>(i + 1));
  }
  info.expanded = false;
  h.view(Reporter(container(text("Deutsch")).height(px(20)).width(px(100)), info));
  EXPECT_EQ(collect(h).size(), 1u);
}

TEST(A11yTree, IdentifiersAreStableDuplicatesDifferAndThePageTitleIsLeftOut) {
  A11yTreeBuilder b;
  EXPECT_EQ(b.build({}, kWindow, {}).update.nodes.size(), 2u);
  EXPECT_EQ(b.build({}, kWindow, {}).update.nodes[0].second.children, std::vector<a11y::NodeId>{2});

  Harness h(Size{400, 400});
  auto view = [&](bool extra) {
    auto col = column(text("Library"), control("Play"));
    if (extra) col = Column(std::move(col).push(control("Stop")));
    col = Column(std::move(col).push(control("Play")));
    h.view(std::move(col));
  };
  view(false);
  A11ySent first = b.build(collect(h), kWindow, {});
  // Window, heading, then two buttons: the "Library" label repeats the title's page name.
  ASSERT_EQ(first.update.nodes.size(), 4u);
  const a11y::NodeId play1 = first.update.nodes[2].first, play2 = first.update.nodes[3].first;
  EXPECT_NE(play1, play2);
  EXPECT_EQ(play1 & 4u, 4u);
  EXPECT_EQ(first.update.nodes[2].second.label, std::optional<std::string>("Play"));
  EXPECT_TRUE(first.update.nodes[2].second.actions.has(a11y::Action::Click));
  EXPECT_TRUE(first.update.nodes[2].second.actions.has(a11y::Action::Focus));
  EXPECT_EQ(first.update.nodes[1].second.label, std::optional<std::string>("Library \u00b7 Groups"));

  view(true);  // a differently named button between them changes neither id
  A11ySent second = b.build(collect(h), kWindow, {});
  ASSERT_EQ(second.update.nodes.size(), 5u);
  EXPECT_EQ(second.update.nodes[2].first, play1);
  EXPECT_EQ(second.update.nodes[4].first, play2);
}

TEST(A11yTree, BuildsAtMostEvery150MsAndSendsOnlyChanges) {
  Harness h(Size{400, 400});
  h.view(column(control("Play")));
  A11yTreeBuilder b;
  int delivered = 0;
  auto walk = [&](Operation& op) { h.operate_with(op); };
  auto deliver = [&](const a11y::TreeUpdate&) { ++delivered; };
  const Instant t0 = h.clock().monotonic_now();
  std::vector<Message> msgs;
  {
    Shell shell(msgs);
    b.on_redraw({}, kWindow, walk, deliver, t0, shell);
  }
  EXPECT_EQ(delivered, 1);
  b.mark_dirty();
  {
    Shell shell(msgs);
    b.on_redraw({}, kWindow, walk, deliver, t0 + 60ms, shell);
    EXPECT_EQ(shell.redraw_request(), RedrawRequest::at(t0 + 150ms));
  }
  EXPECT_EQ(delivered, 1);
  {
    Shell shell(msgs);
    b.on_redraw({}, kWindow, walk, deliver, t0 + 150ms, shell);  // builds: nothing changed, nothing sent
  }
  EXPECT_EQ(delivered, 1);
  EXPECT_FALSE(b.dirty());
}

TEST(A11yRequests, APressReachesItsControlWhichPublishesOnce) {
  Harness h(Size{400, 400});
  h.view(column(control("Play"), control("Stop", AppMsg::Entered)));
  A11yTreeBuilder b;
  auto walk = [&](Operation& op) { h.operate_with(op); };
  std::vector<Message> msgs;
  Shell shell(msgs);
  b.on_redraw({}, kWindow, walk, nullptr, h.clock().monotonic_now(), shell);
  ASSERT_TRUE(b.last_sent().has_value());
  const a11y::NodeId stop = b.last_sent()->update.nodes[3].first;
  b.on_redraw({a11y::Request{a11y::Action::Click, stop, {}}, a11y::Request{a11y::Action::Click, 999, {}}}, kWindow,
              walk, nullptr, h.clock().monotonic_now(), shell);
  EXPECT_TRUE(b.dirty());
  EXPECT_EQ(shell.redraw_request(), RedrawRequest::next_frame());
  h.redraw_event();
  auto published = h.take_messages();
  ASSERT_EQ(published.size(), 1u);  // the unknown target is ignored
  EXPECT_TRUE(published[0].is(AppMsg::Entered));
  h.redraw_event();
  EXPECT_TRUE(h.take_messages().empty());
}

// Reads the offset of the first scrollable.
struct ReadScroll final : Operation {
  Vector translation;
  void scrollable(const Id*, const Rectangle&, const Rectangle&, Vector t, ScrollableControl&) override { translation = t; }
};

TEST(A11yRequests, FocusScrollsTheInnermostScrollableSoTheControlShows) {
  Harness h(Size{400, 100});
  std::vector<Element> rows;
  for (int i = 0; i < 20; ++i) rows.push_back(control("Item " + std::to_string(i)));
  h.view(scrollable(Column(std::move(rows))).height(px(100)));
  struct Case {
    std::size_t target;
    float expected;
  } cases[] = {{10, 10 * 30 + 30 + 24 - 100},  // below the viewport: its bottom 24 above the edge
               {1, 30 - 24},                    // above: its top 24 below the edge
               {0, 0},                          // never before the start
               {19, 600 - 100}};                // never past the end
  for (const auto& c : cases) {
    std::optional<ScrollIntoView> scroll;
    auto focus = a11y_focus(c.target, std::nullopt, &scroll);
    h.operate_with(*focus);
    if (scroll) {
      auto s = a11y_scroll(*scroll);
      h.operate_with(*s);
    }
    ReadScroll read;
    h.operate_with(read);
    EXPECT_FLOAT_EQ(read.translation.y, c.expected) << c.target;
  }
  // Already visible with room to spare: no scroll asked.
  std::optional<ScrollIntoView> none;
  auto again = a11y_focus(18, std::nullopt, &none);
  h.operate_with(*again);
  EXPECT_FALSE(none.has_value());
}

}  // namespace
}  // namespace tarvik::ui
