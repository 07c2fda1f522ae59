#pragma once
// The two questions asked before profiles are deleted: the one-profile question of the
// actions menu and trash buttons (`App::delete_dialog`), and the Library's question for
// the picked profiles (`LibraryState::delete_dialog`). Only their confirm buttons send
// the messages that delete.
#include <optional>

#include "app/app.h"
#include "tarvik/ui/widget.h"

namespace tarvik::app {

// The one-profile question; none when it is closed or names a profile no longer listed.
std::optional<ui::Element> view_delete_profile_dialog(const App& app);

// The Library's question for the picked profiles; none when it is closed. Its messages are
// already wrapped in the application's `Library` message.
std::optional<ui::Element> view_library_delete_dialog(const App& app);

// The faint text of hints and of controls that cannot be used yet, tint-safe; moved half
// way toward the primary text with high contrast.
ui::Color faint_text_color();

// How many names the Library's question lists before "and {n} more".
inline constexpr std::size_t kDeleteDialogNames = 6;

}  // namespace tarvik::app
