#include "home/play_button.h"

#include <utility>

#include "focus/focus_wrapper.h"
#include "i18n/translation.h"
#include "styles/page_styles.h"
#include "tarvik/ui/widgets/text.h"
#include "widgets/buttons.h"
#include "widgets/icon_element.h"

namespace tarvik::app {
namespace {
constexpr IconId kPlayIcon = 11;
}

PlayButtonLook play_button_look(const App& app, const std::string& profile_id) {
  switch (profile_run_state(app, profile_id)) {
    case RunState::Starting: return {translate_to_string("Starting"), ButtonTone::Secondary, std::nullopt, false};
    case RunState::Stopping: return {translate_to_string("Stopping"), ButtonTone::Secondary, std::nullopt, false};
    case RunState::Running:
      return {translate_to_string("Stop"), ButtonTone::Danger, Message(AppMsg::PlayOrStop, profile_id), false};
    case RunState::Idle:
    case RunState::Parked: break;
  }
  return {translate_to_string("Play"), ButtonTone::Primary, Message(AppMsg::PlayOrStop, profile_id), true};
}

ui::Font play_label_font() {
  if (languages()[current_language()].pixel_headings) return ui::Font{"Pixelify Sans", 600, false};
  return semibold_face();
}

ui::Element play_button(const App& app, const std::string& profile_id, bool large) {
  PlayButtonLook look = play_button_look(app, profile_id);
  A11yDescription accessible;
  accessible.label = look.label;
  ui::Element content;
  ui::Padding padding = ui::Padding::xy(18, 7);
  if (!large) {
    content = ui::text(look.label)
                  .size(13)
                  .line_height(kLineHeight)
                  .font(semibold_face())
                  .align_x(ui::Alignment::Center)
                  .align_y(ui::Alignment::Center);
  } else {
    auto line = ui::Row().spacing(14).align_items(ui::Alignment::Center);
    if (look.idle) std::move(line).push(icon_element(kPlayIcon, 24, text_color_on(accent_color())));
    std::move(line).push(ui::text(look.label).size(26).line_height(kLineHeight).font(play_label_font()));
    content = ui::container(std::move(line)).height(ui::Length::fixed(64)).padding(ui::Padding{0, 34, 0, 34}).center();
    padding = ui::Padding::all(0);
  }
  ui::Element button = ui::button(std::move(content))
                           .padding(padding)
                           .style(main_button_fn(look.tone))
                           .on_press_maybe(look.message);
  return wrap_focusable(std::move(button), std::move(look.message)).accessible(std::move(accessible));
}

}  // namespace tarvik::app
