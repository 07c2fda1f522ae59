#pragma once
// The bookkeeping around every message: a dialog's close held back while it animates out,
// the cross-fade of a change of look, menus that close when a dialog comes up, and the
// unread badge and the saved notes after the message.
#include <chrono>
#include <cstdint>
#include <optional>

#include "app/app.h"
#include "root/modal_table.h"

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

// The dialog a message closes or opens, when it is one of those messages.
std::optional<std::uint8_t> dialog_closed_by(const Message& message);
std::optional<std::uint8_t> dialog_opened_by(const Message& message);

}  // namespace tarvik::app
