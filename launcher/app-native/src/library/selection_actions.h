#pragma once
// The selection bar's actions on every picked profile: play the idle ones, copy, move to
// a group, ask to delete and delete. Picked ids without a profile are skipped.
#include "app/app.h"
#include "library/library_state.h"

namespace tarvik::app {

// The picked profiles that still exist, in the order they were picked.
std::vector<ProfileRef> picked_profiles(const App& app);

AppTask apply_library_selection(App& app, SelectionActionKind action);

}  // namespace tarvik::app
