#pragma once
// The inline panel where a player names a new profile and picks its game version.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"

namespace tarvik::app {

// The versions the version picker's keys choose: activation steps on and wraps to the
// first, back stops at the first, forward stops at the last. No current choice, or one
// not in the list, picks the first version with all three.
struct VersionPickerKeys {
  std::string activate;
  std::string back;
  std::string forward;
  friend bool operator==(const VersionPickerKeys&, const VersionPickerKeys&) = default;
};
VersionPickerKeys version_picker_keys(const std::vector<std::string>& versions,
                                      const std::optional<std::string>& current);

// The panel while `new_profile` is present; an empty element otherwise.
ui::Element view_new_profile_panel(const App& app);

}  // namespace tarvik::app
