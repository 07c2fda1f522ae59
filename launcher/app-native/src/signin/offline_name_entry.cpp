// The offline-name entry of the Accounts page and the welcome step.
#include "focus/focus_wrapper.h"
#include "focus/labelled_field.h"
#include "i18n/translation.h"
#include "signin/signin_views.h"
#include "styles/page_styles.h"
#include "tarvik/ui/qt/text_input.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"
#include "theme/styles.h"
#include "widgets/buttons.h"

namespace tarvik::app {
namespace {

// A quiet text button that keyboard and accessibility clients reach by its label.
ui::Element quiet_labelled_button(std::string label, ui::Padding padding, Message message) {
  A11yDescription a11y;
  a11y.label = label;
  ui::Element control = ui::button(ui::container(detail::label_text(std::move(label), 14)).align_x(ui::Alignment::Center))
                            .padding(padding)
                            .style(quiet_button_fn())
                            .on_press(message);
  return focusable_button_element(FocusButton{std::move(a11y), std::nullopt, std::move(control), std::move(message)});
}

}  // namespace

ui::Element offline_name_entry(const std::optional<std::string>& text, float width) {
  if (!text)
    return quiet_labelled_button(translate_to_string("Add offline name"), ui::Padding::xy(16, 8),
                                 Message(AppMsg::OpenOfflineName));
  const std::string placeholder = translate_to_string("Offline name");
  InputHandler on_input = std::make_shared<const std::function<ui::Message(std::string)>>(
      [](std::string typed) { return Message(AppMsg::OfflineNameChanged, std::move(typed)); });
  ui::Element box = ui::qt::text_input(placeholder, *text)
                        .id(ui::Id("offline-name"))
                        .on_input(*on_input)
                        .on_submit(Message(AppMsg::AddOfflineAccount))
                        .size(14)
                        .padding(ui::Padding::all(9))
                        .style(field_style_a)
                        .width(ui::Length::fixed(width - 70));
  return ui::row(labelled_text_field(std::move(box), placeholder, std::move(on_input)),
                 quiet_labelled_button(translate_to_string("Add"), ui::Padding::xy(14, 8),
                                       Message(AppMsg::AddOfflineAccount)))
      .spacing(8)
      .align_items(ui::Alignment::Center);
}

std::optional<std::string_view> sign_in_status_text(std::uint8_t stage) {
  if (stage == 0) return std::nullopt;
  if (stage == 2) return "Checking your Minecraft account…";
  return "Finish signing in in the Microsoft window. It closes by itself.";
}

}  // namespace tarvik::app
