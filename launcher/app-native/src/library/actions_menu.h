#pragma once
// A profile's actions menu, opened by a right press on its card or list row and drawn
// over it: play, edit, open folder, copy, share, back up, check files and delete (which
// only asks). It fades and slides in and out over 0.2 s when motion is allowed.
#include <string>
#include <vector>

#include "app/app.h"
#include "tarvik/ui/widget.h"
#include "widgets/icon_element.h"

namespace tarvik::app {

struct ProfileMenuItem {
  std::string label;
  bool danger = false;
  IconId icon = 0;
  Message message;
};

// The eight entries for the profile, always all of them and in the same order; an id
// without a profile gives an empty name to the entries that carry one.
std::vector<ProfileMenuItem> profile_menu_items(const App& app, const std::string& profile_id);

// The menu's body for the room it is given: labelled rows when they fit, else rows of
// icon buttons; in a panel at the top right.
ui::Element actions_menu_body(const std::vector<ProfileMenuItem>& items, ui::Size room);

// How far the profile's menu is shown, 0 to 1; none when only the card is drawn.
std::optional<float> actions_menu_progress(const App& app, const std::string& profile_id);

// The card with its menu: the right press toggles the menu, leaving the card closes it.
ui::Element view_profile_actions_menu(const App& app, const std::string& profile_id, ui::Element card);

}  // namespace tarvik::app
