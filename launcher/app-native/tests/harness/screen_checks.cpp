#include "harness/screen_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace tarvik::harness {

std::optional<Control> lowest(const LauncherRun& run, const std::string& name, const std::string& role) {
  std::optional<Control> best;
  for (const Control& c : run.controls()) {
    if (c.name != name || (!role.empty() && c.role != role) || c.bounds.empty()) continue;
    if (!best || c.bounds.y > best->bounds.y) best = c;
  }
  return best;
}

std::optional<Control> wait_for_lowest(const LauncherRun& run, const std::string& name, const std::string& role) {
  std::optional<Control> found;
  wait_until([&] { return (found = lowest(run, name, role)).has_value(); });
  return found;
}

std::optional<Control> highest(const LauncherRun& run, const std::string& name) {
  std::optional<Control> best;
  for (const Control& c : run.controls())
    if (c.name == name && c.role == "push button" && !c.bounds.empty() && (!best || c.bounds.y < best->bounds.y))
      best = c;
  return best;
}

std::uint32_t main_colour(const Screenshot& shot, const Rect& area) {
  std::map<std::uint32_t, int> counts;
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x) ++counts[shot.pixel(x, y)];
  if (counts.empty()) return 0xFFFFFFFF;
  return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

int ink_contrast(const Screenshot& shot, const Rect& area) {
  const std::uint32_t back = main_colour(shot, area);
  int best = 0;
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x) {
      const std::uint32_t p = shot.pixel(x, y);
      if (p == 0xFFFFFFFF) continue;
      for (int shift : {0, 8, 16})
        best = std::max(best, std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((back >> shift) & 0xFF)));
    }
  return best;
}

void expect_drawn(const Screenshot& shot, const Control& c) {
  SCOPED_TRACE(c.name);
  EXPECT_FALSE(c.bounds.empty());
  EXPECT_GE(c.bounds.x, 0);
  EXPECT_LE(c.bounds.x + c.bounds.width, shot.image.width());
  EXPECT_LE(c.bounds.y + c.bounds.height, shot.image.height());
  EXPECT_GT(shot.distinct_colours(c.bounds), 3);
}

}  // namespace tarvik::harness
