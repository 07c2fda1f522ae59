#pragma once
// The one control that starts and stops a profile's game. Its label, tone and message
// follow the profile's run state: "Play" starts, "Stop" stops, "Starting" and "Stopping"
// wait, disabled.
#include <optional>
#include <string>

#include "app/app.h"
#include "theme/styles.h"

namespace tarvik::app {

struct PlayButtonLook {
  std::string label;  // translated
  ButtonTone tone = ButtonTone::Primary;
  std::optional<Message> message;  // none: disabled
  bool idle = false;
};
PlayButtonLook play_button_look(const App& app, const std::string& profile_id);

// The label font of the large form: the pixel face where the language allows pixel headings.
ui::Font play_label_font();

ui::Element play_button(const App& app, const std::string& profile_id, bool large);

}  // namespace tarvik::app
