#pragma once
// The pieces between the title strip and the page: the connectivity banner and the launch
// status card, which fades in and out over 0.2 s.
#include <optional>

#include "app/app.h"
#include "home/launch_status_line.h"
#include "toasts/toast_layer.h"

namespace tarvik::app {

// Updates the card's cell from the current status line and gives the card's eased
// visibility (0 to 1); none when no card is built.
std::optional<float> advance_launch_status_cell(App& app, bool motion);

ui::Element view_connectivity_banner(const OfflineNotice& notice, bool offline);
ui::Element view_launch_status_card(const StatusLine& line, float eased);

}  // namespace tarvik::app
