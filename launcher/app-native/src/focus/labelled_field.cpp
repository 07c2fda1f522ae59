#include "focus/labelled_field.h"

#include <utility>

#include "focus/focus_wrapper.h"

namespace tarvik::app {

void A11yWrapper::operate(ui::Tree& tree, ui::Layout layout, ui::Renderer& renderer, ui::Operation& operation) {
  auto& state = tree.state_as<A11yWrapperState>();
  const ui::Rectangle bounds = layout.bounds();
  A11yDescription description;
  description.role = A11yRole::TextInput;
  A11yInfo info = focus_accessibility_info(description, on_input_ != nullptr);
  operation.custom(nullptr, bounds, ui::CustomValue(info));
  if (info.new_value) state.pending_value = std::move(info.new_value);
  content().widget().operate(tree.children.at(0), layout, renderer, operation);
  A11yEnd end;
  operation.custom(nullptr, bounds, ui::CustomValue(end));
}

void A11yWrapper::update(ui::Tree& tree, const ui::Event& event, ui::Layout layout, ui::mouse::Cursor cursor,
                         ui::Renderer& renderer, ui::Clipboard& clipboard, ui::Shell& shell,
                         const ui::Rectangle& viewport) {
  auto& state = tree.state_as<A11yWrapperState>();
  std::optional<std::string> pending = std::exchange(state.pending_value, std::nullopt);
  if (pending && on_input_ && *on_input_) {
    shell.publish((*on_input_)(std::move(*pending)));
    shell.request_redraw();
  }
  StatefulWrapper::update(tree, event, layout, cursor, renderer, clipboard, shell, viewport);
}

ui::Element labelled_text_field(ui::Element input, const std::string& label, InputHandler on_input) {
  ui::Element wrapped(A11yWrapper(std::move(input), std::move(on_input)));
  if (label.find_first_not_of(" \t\r\n\v\f") == std::string::npos) return wrapped;
  return ui::Element(ui::HintWrapper(ui::A11yHint{ui::A11yHint::Kind::Label, label}, std::move(wrapped)));
}

}  // namespace tarvik::app
