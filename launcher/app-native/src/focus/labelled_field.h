#pragma once
// Text fields that accessibility clients can read and fill: the wrapper reports its input as
// a text input node and turns a value a client sets into the message typing would send.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tarvik/ui/accessibility.h"
#include "tarvik/ui/wrapper.h"

namespace tarvik::app {

// The text input's input handler, shared by the input and its wrapper.
using InputHandler = std::shared_ptr<const std::function<ui::Message(std::string)>>;

// A value set by a client, waiting for the wrapper's next event.
struct A11yWrapperState {
  std::optional<std::string> pending_value;
};

class A11yWrapper final : public ui::StatefulWrapper {
 public:
  A11yWrapper(ui::Element content, InputHandler on_input)
      : StatefulWrapper(std::move(content)), on_input_(std::move(on_input)) {}

  ui::Tag tag() const override { return ui::Tag::of<A11yWrapperState>(); }
  ui::State state() const override { return ui::State::make(A11yWrapperState{}); }
  void operate(ui::Tree& tree, ui::Layout layout, ui::Renderer& renderer, ui::Operation& operation) override;
  void update(ui::Tree& tree, const ui::Event& event, ui::Layout layout, ui::mouse::Cursor cursor,
              ui::Renderer& renderer, ui::Clipboard& clipboard, ui::Shell& shell,
              const ui::Rectangle& viewport) override;

 private:
  InputHandler on_input_;
};

// The input inside an `A11yWrapper`, named by `label` unless the label is blank.
ui::Element labelled_text_field(ui::Element input, const std::string& label, InputHandler on_input);

}  // namespace tarvik::app
