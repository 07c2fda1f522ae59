#pragma once
// The one answer the profile backup import gives for a file it cannot read as a backup; what
// went wrong underneath never reaches the player.
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kNotAProfileBackup =
    "That file isn't a profile backup. Pick a .zip made with Back up, or one from Prism Launcher or MultiMC.";

template <class Underlying>
BackendError backup_refusal(const Underlying&) {
  return BackendError{kNotAProfileBackup, 422};
}

}  // namespace tarvik
