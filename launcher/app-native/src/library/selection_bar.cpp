#include "library/selection_bar.h"

#include <algorithm>

#include "app/constructors.h"
#include "focus/focus_wrapper.h"
#include "i18n/translation.h"
#include "library/delete_dialogs.h"
#include "library/library_handler.h"
#include "styles/page_styles.h"
#include "tarvik/ui/qt/text_input.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"
#include "theme/appearance.h"
#include "theme/palette.h"
#include "theme/styles.h"
#include "widgets/buttons.h"
#include "widgets/icon_element.h"

namespace tarvik::app {
namespace {

constexpr IconId kIconPlay = 11;

ui::Text label(std::string text) { return ui::text(std::move(text)).size(13).line_height(kLineHeight); }

ui::Color faint() { return faint_text_color(); }

Message action(SelectionActionKind kind) { return make::library(Message(LibraryMessage::SelectionAction, kind)); }

// A button reachable from the keyboard; without a message it is drawn disabled and sends
// nothing, from the pointer or the keyboard.
ui::Element control(ui::Button button, std::optional<Message> message, std::string name) {
  A11yDescription d;
  d.label = std::move(name);
  auto b = std::move(button).on_press_maybe(message);
  if (!message) return wrap_focusable(std::move(b), std::nullopt).accessible(std::move(d));
  return focusable_button_element(FocusButton{std::move(d), std::nullopt, std::move(b), std::move(*message)});
}

ui::Element quiet(std::string text, std::optional<Message> message, float side = 12) {
  auto b = ui::button(label(text)).padding(ui::Padding{7, side, 7, side}).style(quiet_button_fn());
  return control(std::move(b), std::move(message), std::move(text));
}

}  // namespace

ui::Element view_selection_bar(const App& app, const std::vector<std::string>& visible_ids) {
  static const std::vector<std::string> kNone;
  const std::vector<std::string>& picked = app.library.selection ? *app.library.selection : kNone;
  const std::size_t n = picked.size();
  const bool any = n > 0;
  const bool all_visible = any && !visible_ids.empty() && std::all_of(visible_ids.begin(), visible_ids.end(), [&](const std::string& id) {
    return std::find(picked.begin(), picked.end(), id) != picked.end();
  });
  const auto when_any = [&](SelectionActionKind kind) { return any ? std::optional<Message>(action(kind)) : std::nullopt; };

  const std::string count =
      any ? format_placeholders(translate_plural(current_language(), static_cast<std::int64_t>(n), "{n} picked|{n} picked"),
                                {{"n", n}})
          : translate_to_string("Pick profiles");
  const std::string play = translate_to_string("Play");
  auto play_button = ui::button(ui::row(icon_element(kIconPlay, 13, any ? text_color_on(accent_color()) : faint()), label(play))
                                    .spacing(6)
                                    .align_items(ui::Alignment::Center))
                         .padding(ui::Padding{7, 14, 7, 14})
                         .style(main_button_fn(ButtonTone::Primary));
  const std::string del = translate_to_string("Delete");
  auto delete_button = ui::button(label(del).color(any ? tint_safe_text_color(resolve_pair(kDangerColor)) : faint()))
                           .padding(ui::Padding{7, 12, 7, 12})
                           .style(quiet_button_fn());

  const std::string placeholder = translate_to_string("Move to group");
  auto box = ui::qt::text_input(placeholder, app.library.group_field)
                 .on_input([](std::string text) { return make::library(Message(LibraryMessage::MoveGroupTextChanged, std::move(text))); })
                 .size(13)
                 .width(ui::Length::fixed(170));
  ui::Element box_element = any ? ui::Element(std::move(box).on_submit(action(SelectionActionKind::MoveToGroup)))
                                : ui::Element(std::move(box));
  A11yDescription box_name;
  box_name.label = placeholder;
  box_name.role = A11yRole::TextInput;
  box_name.value = app.library.group_field;

  auto actions = ui::row(label(count).size(14).color(resolve_pair(kPrimaryTextColor)),
                          control(std::move(play_button), when_any(SelectionActionKind::Play), play),
                          quiet(translate_to_string("Duplicate"), when_any(SelectionActionKind::Duplicate)),
                          quiet(translate_to_string("Back up"), when_any(SelectionActionKind::BackUp)),
                          wrap_focusable(std::move(box_element), std::nullopt).accessible(std::move(box_name)),
                          quiet(translate_to_string("Move"), when_any(SelectionActionKind::MoveToGroup)),
                          control(std::move(delete_button), when_any(SelectionActionKind::AskDelete), del))
                     .spacing(6)
                     .align_items(ui::Alignment::Center);
  auto ends = ui::row(quiet(translate_to_string(all_visible ? "Pick none" : "Pick all"),
                            make::library(Message(LibraryMessage::ToggleSelectedGroup, visible_ids))),
                      quiet(translate_to_string("Done"), make::library(Message(LibraryMessage::SetSelecting, false)), 14))
                  .spacing(6)
                  .align_items(ui::Alignment::Center);
  return ui::container(ui::row(std::move(actions), ui::Space::with_width(ui::Length::fill()), std::move(ends))
                           .spacing(6)
                           .align_items(ui::Alignment::Center))
      .padding(ui::Padding{8, 12, 8, 12})
      .width(ui::Length::fill())
      .style([](const ui::Theme&) {
        ui::ContainerStyle s;
        s.background = ui::Background{theme_color(kCardColor)};
        s.border = ui::Border{accent_strong_color(), 1, ui::Radius(14)};
        return s;
      });
}

}  // namespace tarvik::app
