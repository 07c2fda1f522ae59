// The text input and editor on Qt's document, driven through the headless harness
// with the Qt text system.
#include <gtest/gtest.h>

#include "tarvik/ui/qt/text_input.h"
#include "tarvik/ui/qt/text_system.h"
#include "tarvik/ui/testing/harness.h"

namespace tarvik::ui::qt {
namespace {

#define INPUT_TEST_MESSAGES(X) X(0, Input) X(1, Submit)
TARVIK_DECLARE_MESSAGES(InMsg, INPUT_TEST_MESSAGES);
TARVIK_DEFINE_MESSAGES(InMsg, INPUT_TEST_MESSAGES)

// A program in miniature: the value follows the input messages, as an update would.
struct Field {
  ui::testing::Harness h;
  std::string value;
  std::vector<std::string> inputs;
  int submits = 0;

  explicit Field(QtTextSystem& text) : h(Size{300, 100}, &text) { rebuild(); }
  void rebuild() {
    h.view(text_input("Name", value)
               .id(Id("name"))
               .on_input([](std::string s) { return Message(InMsg::Input, std::move(s)); })
               .on_submit(InMsg::Submit));
  }
  void settle() {
    for (auto& m : h.take_messages()) {
      if (m.is(InMsg::Input)) inputs.push_back(value = *m.get<std::string>());
      if (m.is(InMsg::Submit)) ++submits;
    }
    rebuild();
  }
};

QtTextSystem& qt_text() {
  ensure_gui_application();
  static QtTextSystem text;
  return text;
}

TEST(TextInput, TypingBackspaceAndAnInputMethodComposition) {
  Field f(qt_text());
  f.h.click({10, 10});
  for (const char* c : {"a", "b"}) {
    f.h.key_text(c);
    f.settle();
  }
  f.h.key(keyboard::Named::Backspace);
  f.settle();
  f.h.input_method_preedit("e");
  f.settle();
  EXPECT_EQ(f.inputs, (std::vector<std::string>{"a", "ab", "a"}));  // a preedit types nothing
  f.h.draw();
  bool preedit_shown = false;
  for (const auto& t : f.h.display_list().all<draw::FillText>()) preedit_shown |= t.paragraph->spec().content == "ae";
  EXPECT_TRUE(preedit_shown);
  f.h.input_method_commit("\u00e9");
  f.settle();
  EXPECT_EQ(f.inputs, (std::vector<std::string>{"a", "ab", "a", "a\u00e9"}));
}

TEST(TextInput, EnterSubmitsAlsoWhenBlankAndFocusByIdFocusesTheField) {
  Field f(qt_text());
  f.h.key(keyboard::Named::Enter);  // not focused: nothing
  f.settle();
  EXPECT_EQ(f.submits, 0);
  f.h.operate(operation::focus(Id("name")));
  auto focused = f.h.operate(operation::find_focused());
  ASSERT_TRUE(focused.has_value());
  EXPECT_EQ(std::any_cast<std::optional<Id>>(*focused), std::optional<Id>(Id("name")));
  f.h.key(keyboard::Named::Enter);
  f.settle();
  EXPECT_EQ(f.submits, 1);
  EXPECT_TRUE(f.inputs.empty());
}

TEST(TextInput, WordMovesSelectionClipboardAndUndo) {
  Field f(qt_text());
  f.value = "hello big world";
  f.rebuild();
  f.h.click({10, 10});
  const keyboard::Modifiers ctrl{false, true, false, false}, ctrl_shift{true, true, false, false};
  f.h.key(keyboard::Named::End);
  f.h.key(keyboard::Named::Backspace, ctrl);  // deletes the last word
  f.settle();
  EXPECT_EQ(f.value, "hello big ");
  f.h.key(keyboard::Named::Home);
  f.h.key(keyboard::Named::ArrowRight, ctrl_shift);  // selects "hello "
  f.h.key_text("x", ctrl);                            // cut
  f.settle();
  EXPECT_EQ(f.value, "big ");
  EXPECT_EQ(f.h.clipboard().read(), std::optional<std::string>("hello "));
  f.h.key(keyboard::Named::End);
  f.h.key_text("v", ctrl);
  f.settle();
  EXPECT_EQ(f.value, "big hello ");
  f.h.key_text("z", ctrl);
  f.settle();
  EXPECT_EQ(f.value, "big ");
  f.h.key_text("a", ctrl);
  f.h.key_text("Q");  // typing replaces the selection
  f.settle();
  EXPECT_EQ(f.value, "Q");
  // A pasted line break stays on one line.
  f.h.clipboard().write("1\n2");
  f.h.key_text("v", ctrl);
  f.settle();
  EXPECT_EQ(f.value, "Q1 2");
  // Escape gives the focus up; keys then type nothing.
  f.h.key(keyboard::Named::Escape);
  f.h.key_text("z");
  f.settle();
  EXPECT_EQ(f.value, "Q1 2");
}

TEST(TextInput, PlaceholderWhenEmptyAndDisabledWithoutAnInputHandler) {
  ui::testing::Harness h(Size{300, 100}, &qt_text());
  h.view(text_input("Search", ""));
  h.click({10, 10});
  h.key_text("a");
  EXPECT_TRUE(h.take_messages().empty());
  h.draw();
  auto texts = h.display_list().all<draw::FillText>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].paragraph->spec().content, "Search");
  EXPECT_EQ(h.interaction(), mouse::Interaction::NotAllowed);
}

TEST(TextEditor, EnterStartsANewLineAndUpMovesBetweenLines) {
  ui::testing::Harness h(Size{300, 200}, &qt_text());
  std::string value = "one";
  auto view = [&] {
    h.view(text_editor(value).on_edit([](std::string s) { return Message(InMsg::Input, std::move(s)); }));
  };
  view();
  h.click({100, 10});  // after the end of the line: the cursor goes to its end
  h.key(keyboard::Named::Enter);
  h.key_text("t");
  h.key(keyboard::Named::ArrowUp);
  h.key(keyboard::Named::Home);
  h.key_text(">");
  auto msgs = h.take_messages();
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(*msgs.back().get<std::string>(), ">one\nt");
}

}  // namespace
}  // namespace tarvik::ui::qt
