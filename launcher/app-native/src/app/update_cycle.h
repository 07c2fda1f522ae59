#pragma once
// The bookkeeping around every message: a dialog's close held back while it animates out,
// the cross-fade of a change of look, menus that close when a dialog comes up, and the
// unread badge and the saved notes after the message.
#include <chrono>
#include <cstdint>
#include <optional>

#include "app/app.h"

namespace tarvik::app {

// Dialog numbers.
enum Dialog : std::uint8_t {
  kDoctorDialog = 1, kSetupDialog = 2, kShareDialog = 3, kWhatsNewDialog = 4, kNoticeDialog = 5,
  kDeleteDialog = 6, kUpdateAllDialog = 7, kLibraryDialog = 8, kFinderDialog = 9, kFeedbackDialog = 10,
  kCrashDialog = 11, kGuideDialog = 12, kAvatarDialog = 13,
};

inline constexpr std::chrono::milliseconds kLookCaptureWait{400};
inline constexpr std::chrono::milliseconds kLookCaptureLimit{450};
inline constexpr std::chrono::milliseconds kOutgoingLookTime{320};

bool dialog_is_open(const App& app, std::uint8_t dialog);
// The dialog on top (the highest open number); none when none is open.
std::optional<std::uint8_t> active_modal_kind(const App& app);
// The dialog that should get keyboard actions: the top one, or the next open one above it
// when the top one's close is held.
std::optional<std::uint8_t> top_dialog_not_closing(const App& app);
// The dialog a message closes or opens, when it is one of those messages.
std::optional<std::uint8_t> dialog_closed_by(const Message& message);
std::optional<std::uint8_t> dialog_opened_by(const Message& message);
// Marks a dialog kept as a flag open or closed.
void set_dialog_flag(App& app, std::uint8_t dialog, bool open);

}  // namespace tarvik::app
