// The accessibility bridge read back through Qt's accessibility interfaces.
#include <gtest/gtest.h>

#include <QWindow>

#include "tarvik/ui/qt/accessibility_bridge.h"
#include "tarvik/ui/qt/text_system.h"

namespace tarvik::ui::qt {
namespace {

a11y::TreeUpdate window_heading_button() {
  a11y::TreeUpdate u;
  a11y::Node window;
  window.role = a11y::Role::Window;
  window.label = "Tarvik";
  window.transform = std::array<double, 6>{2, 0, 0, 2, 0, 0};
  window.children = {2, 12};
  a11y::Node heading;
  heading.role = a11y::Role::Heading;
  heading.label = "Library";
  heading.level = 0;
  a11y::Node button;
  button.role = a11y::Role::Button;
  button.label = "Play";
  button.description = "Starts the game";
  button.bounds = a11y::Bounds{10, 20, 60, 40};
  button.actions.add(a11y::Action::Click);
  button.actions.add(a11y::Action::Focus);
  u.nodes = {{1, window}, {2, heading}, {12, button}};
  u.root = 1;
  u.focus = 12;
  return u;
}

TEST(AccessibilityBridge, ServesRolesNamesAndChildrenAndQueuesAPressOnce) {
  ensure_gui_application();
  install_accessibility(nullptr);
  int wakes = 0;
  a11y::requests().set_waker([&wakes] { ++wakes; });
  a11y::requests().take_all();
  QWindow window;
  window.resize(300, 200);
  AccessibilityBridge bridge(window);

  // Before any update: the placeholder, a window node alone.
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->role(), QAccessible::Window);
  EXPECT_EQ(root->childCount(), 0);

  bridge.update(window_heading_button());
  EXPECT_EQ(root, bridge.root());
  EXPECT_EQ(root->text(QAccessible::Name), "Tarvik");
  ASSERT_EQ(root->childCount(), 2);
  QAccessibleInterface* heading = root->child(0);
  QAccessibleInterface* button = root->child(1);
  ASSERT_NE(heading, nullptr);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(heading->role(), QAccessible::Heading);
  EXPECT_EQ(heading->text(QAccessible::Name), "Library");
  EXPECT_EQ(button->role(), QAccessible::Button);
  EXPECT_EQ(button->text(QAccessible::Name), "Play");
  EXPECT_EQ(button->text(QAccessible::Description), "Starts the game");
  EXPECT_EQ(button->parent(), root);
  EXPECT_EQ(root->indexOfChild(button), 1);
  EXPECT_TRUE(button->state().focusable);
  EXPECT_EQ(button->rect().size(), QSize(100, 40));  // layout units times the window's scale

  QAccessibleActionInterface* actions = button->actionInterface();
  ASSERT_NE(actions, nullptr);
  EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
  actions->doAction(QAccessibleActionInterface::pressAction());
  actions->doAction(QAccessibleActionInterface::increaseAction());  // not offered: ignored
  auto queued = a11y::requests().take_all();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].action, a11y::Action::Click);
  EXPECT_EQ(queued[0].target, 12u);
  EXPECT_EQ(wakes, 1);  // the press asked for a redraw
  a11y::requests().set_waker(nullptr);

  // A node that goes away leaves an invalid interface, not a dangling one.
  a11y::TreeUpdate smaller = window_heading_button();
  smaller.nodes.pop_back();
  smaller.nodes[0].second.children = {2};
  smaller.focus = 1;
  bridge.update(smaller);
  EXPECT_EQ(root->childCount(), 1);
}

TEST(AccessibilityBridge, ASetValueOnATextInputQueuesItsText) {
  ensure_gui_application();
  install_accessibility(nullptr);
  a11y::requests().take_all();
  QWindow window;
  AccessibilityBridge bridge(window);
  a11y::TreeUpdate u;
  a11y::Node root;
  root.role = a11y::Role::Window;
  root.children = {20, 24};
  a11y::Node input;
  input.role = a11y::Role::TextInput;
  input.value = "old";
  input.actions.add(a11y::Action::SetValue);
  a11y::Node label;
  label.role = a11y::Role::Label;
  label.value = "Search";
  u.nodes = {{1, root}, {20, input}, {24, label}};
  bridge.update(u);
  ASSERT_NE(bridge.root(), nullptr);
  QAccessibleInterface* field = bridge.root()->child(0);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->role(), QAccessible::EditableText);
  EXPECT_TRUE(field->state().editable);
  EXPECT_EQ(field->text(QAccessible::Value), "old");
  field->setText(QAccessible::Value, "new text");
  bridge.root()->child(1)->setText(QAccessible::Value, "ignored");  // a label takes no value
  EXPECT_EQ(bridge.root()->child(1)->text(QAccessible::Name), "Search");
  auto queued = a11y::requests().take_all();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].action, a11y::Action::SetValue);
  EXPECT_EQ(queued[0].value, std::optional<std::string>("new text"));
}

}  // namespace
}  // namespace tarvik::ui::qt
