// Composition through the window: a real QInputMethodEvent and QInputMethodQueryEvent sent
// to the native window (offscreen platform) reach the focused text input.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QMouseEvent>

#include "tarvik/ui/qt/runtime.h"
#include "tarvik/ui/qt/text_input.h"
#include "tarvik/ui/qt/text_system.h"
#include "tarvik/ui/qt/window_host.h"

namespace tarvik::ui::qt {
namespace {

#define IME_TEST_MESSAGES(X) X(0, Opened) X(1, Input)
TARVIK_DECLARE_MESSAGES(ImeMsg, IME_TEST_MESSAGES);
TARVIK_DEFINE_MESSAGES(ImeMsg, IME_TEST_MESSAGES)

class NameForm final : public Program {
 public:
  Task boot() override {
    return Task::window(WindowOp::open(Size{300, 80}, false, [](WindowId id) { return Message(ImeMsg::Opened, id); }));
  }
  Task update(const Message& m) override {
    if (m.is(ImeMsg::Opened)) window = *m.get<WindowId>();
    if (m.is(ImeMsg::Input)) inputs.push_back(value = *m.get<std::string>());
    return Task::none();
  }
  std::string title(WindowId) const override { return "Name"; }
  Element view(WindowId) override {
    return text_input("Name", value).on_input([](std::string s) { return Message(ImeMsg::Input, std::move(s)); });
  }

  WindowId window = 0;
  std::string value = "a";
  std::vector<std::string> inputs;
};

QVariant query(WindowHost* w, Qt::InputMethodQuery q) {
  QInputMethodQueryEvent e(q);
  QCoreApplication::sendEvent(w, &e);
  return e.value(q);
}

bool draws_text(WindowHost* w, const std::string& content) {
  w->draw_frame();
  for (const auto& t : w->renderer().all<draw::FillText>())
    if (t.paragraph->spec().content == content) return true;
  return false;
}

TEST(InputMethod, ACompositionSentToTheWindowShowsItsPreeditAndTypesOnlyTheCommit) {
  ensure_gui_application();
  FakeClock clock;
  NameForm program;
  Runtime runtime(program, clock);
  runtime.start();
  WindowHost* w = runtime.host(program.window);
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < 100 && !w->isExposed(); ++i) QCoreApplication::processEvents();
  ASSERT_TRUE(w->isExposed());  // frames are drawn only then

  // Nothing focused: the window takes no composition.
  EXPECT_FALSE(query(w, Qt::ImEnabled).toBool());
  QMouseEvent press(QEvent::MouseButtonPress, {20, 15}, w->mapToGlobal(QPointF{20, 15}), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, {20, 15}, w->mapToGlobal(QPointF{20, 15}), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
  ASSERT_TRUE(query(w, Qt::ImEnabled).toBool());
  w->draw_frame();  // places the caret
  EXPECT_EQ(query(w, Qt::ImSurroundingText).toString(), QStringLiteral("a"));
  EXPECT_EQ(query(w, Qt::ImCursorPosition).toInt(), 1);
  const QRectF caret = query(w, Qt::ImCursorRectangle).toRectF();
  EXPECT_GT(caret.height(), 0);

  // The preedit (with its cursor) is drawn in place and types nothing.
  QInputMethodEvent preedit(QStringLiteral("e"), {{QInputMethodEvent::Cursor, 1, 1, QVariant()}});
  QCoreApplication::sendEvent(w, &preedit);
  EXPECT_TRUE(preedit.isAccepted());
  EXPECT_TRUE(program.inputs.empty());
  EXPECT_TRUE(draws_text(w, "ae"));

  // The commit replaces the preedit with the composed text.
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("\u00e9"));
  QCoreApplication::sendEvent(w, &commit);
  EXPECT_EQ(program.inputs, std::vector<std::string>{"a\u00e9"});
  EXPECT_TRUE(draws_text(w, "a\u00e9"));
  EXPECT_FALSE(draws_text(w, "ae"));
  EXPECT_EQ(query(w, Qt::ImSurroundingText).toString(), QStringLiteral("a\u00e9"));
  EXPECT_EQ(query(w, Qt::ImCursorPosition).toInt(), 2);
  w->draw_frame();
  EXPECT_GT(query(w, Qt::ImCursorRectangle).toRectF().x(), caret.x());  // the caret moved on
}

}  // namespace
}  // namespace tarvik::ui::qt
