#pragma once
// The one table of the main window's modal layers and of the panels that slide in and out.
// Layers are numbered 0 to 13 in priority order: when several are open the lowest number is
// drawn, and the others wait until it closes. Kind 0 is the file drop overlay; 1 to 13 are
// the dialogs (`Dialog` in update_cycle.h). No layer is `std::nullopt`.
#include <cstdint>
#include <optional>

#include "app/app.h"

namespace tarvik::app {

inline constexpr std::uint8_t kDropOverlayLayer = 0;
inline constexpr std::uint8_t kLastModalKind = 13;

// The open test of kinds 1 to 13 (false for 0 and any other number). A delete question
// counts as open even when its profile has gone.
bool dialog_is_open(const App& app, std::uint8_t kind);
// Marks a dialog kept as a flag open or closed.
void set_dialog_flag(App& app, std::uint8_t dialog, bool open);
// The layer on top: the drop overlay when it has something to show, else the lowest open
// dialog, where the delete question needs its profile still listed and the avatar picker
// needs an account or the tour.
std::optional<std::uint8_t> active_modal_kind(const App& app);
// The layer Escape acts on: the top one, or, while the top one fades out, the next open
// kind after it.
std::optional<std::uint8_t> dialog_for_escape(const App& app);
// The message that closes a kind when Escape reaches it; none for kinds closed otherwise.
std::optional<Message> dialog_close_message(const App& app, std::uint8_t kind);

// The eight panels whose opening and closing animate: 0 account menu, 1 notification
// centre, 2 finder, 3 avatar picker, 4 delete question, 5 guide, 6 profile menu, 7 worlds.
inline constexpr std::uint8_t kAccountMenuPanel = 0;
inline constexpr std::uint8_t kNotificationPanel = 1;
bool panel_is_open(const App& app, std::uint8_t panel);
// Stamps every panel that opened or closed since the last call and answers whether any
// opening or closing is younger than 0.25 s. Panels open at the first call count as just
// opened.
bool note_panel_transitions(App& app, Clock::Instant now);

}  // namespace tarvik::app
