#include "tarvik/backend/launch/held_launch.h"

namespace tarvik {

std::optional<HeldLaunch> take_held_launch(HeldLaunchMap& map, std::string_view profile_id) {
  auto it = map.find(profile_id);
  if (it == map.end()) return std::nullopt;
  HeldLaunch held = std::move(it->second);
  map.erase(it);
  return held;
}

}  // namespace tarvik
