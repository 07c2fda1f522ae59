// The launcher's ordinary window as it opens on a home with an offline account and a profile:
// the title strip's page row with the pill behind Home and the window buttons, drawn over the
// page, checked in a screen grab at the places the accessibility tree gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "harness/window_harness.h"

namespace tarvik::harness {
namespace {

using namespace std::chrono_literals;

// Of the showing controls with that name, the highest on the screen (the title strip's own,
// rather than a page's control of the same name); of those, the widest (a button rather than
// its icon).
std::optional<Control> topmost(const LauncherRun& run, const std::string& name) {
  std::optional<Control> best;
  for (const Control& c : run.controls()) {
    if (c.name != name || c.bounds.empty() || !c.showing) continue;
    if (!best || c.bounds.y < best->bounds.y || (c.bounds.y == best->bounds.y && c.bounds.width > best->bounds.width))
      best = c;
  }
  return best;
}

int channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// The mean of each channel over `area`.
std::array<double, 3> mean_colour(const Screenshot& shot, const Rect& area) {
  std::array<double, 3> sum{};
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x) {
      const std::uint32_t p = shot.pixel(x, y);
      for (int i = 0; i < 3; ++i) sum[static_cast<std::size_t>(i)] += channel(p, 16 - 8 * i);
    }
  const double n = static_cast<double>(area.width) * area.height;
  for (double& s : sum) s /= n;
  return sum;
}

// The largest channel difference between the inside of a page row entry, left of its icon, and
// the strip just left of the entry on the same rows: a pill behind the entry tints the one and
// not the other.
double pill_tint(const Screenshot& shot, const Rect& entry) {
  const Rect inside{entry.x + 3, entry.centre_y() - 4, 5, 8};
  const Rect outside{entry.x - 7, entry.centre_y() - 4, 5, 8};
  const auto a = mean_colour(shot, inside), b = mean_colour(shot, outside);
  double most = 0;
  for (std::size_t i = 0; i < 3; ++i) most = std::max(most, std::abs(a[i] - b[i]));
  return most;
}

TEST(TitleStripWindow, PageRowPillAndWindowButtonsOverThePage) {
  WindowSession* session = WindowSession::shared();
  if (session == nullptr) GTEST_SKIP() << "needs Xvfb";
  LauncherHome home;
  home.add_offline_account("Steve_t");
  home.add_profile("first-world", "First world");
  LauncherRun run(*session, home);

  auto window = run.wait_for_control("Tarvik", "frame");
  ASSERT_TRUE(window) << run.errors();
  ASSERT_TRUE(run.wait_for_control("Minimize")) << run.dump();

  // The strip slides in and the page rises on the first frames: wait until the places hold still.
  const char* const names[] = {"Home", "Library", "News", "Minimize", "Maximize", "Close"};
  std::map<std::string, Control> at;
  ASSERT_TRUE(wait_until(
      [&] {
        bool same = !at.empty();
        for (const char* name : names) {
          auto c = topmost(run, name);
          if (!c) return false;
          const Control before = at.count(name) ? at[name] : Control{};
          same = same && before.bounds.x == c->bounds.x && before.bounds.y == c->bounds.y &&
                 before.bounds.width == c->bounds.width && before.bounds.height == c->bounds.height;
          at[name] = *c;
        }
        return same;
      },
      30s))
      << run.dump();

  Screenshot shot, previous;
  ASSERT_TRUE(wait_until(
      [&] {
        previous = std::move(shot);
        shot = session->screenshot("title-strip");
        return previous.valid() && shot.valid() && previous.image == shot.image;
      },
      10s))
      << "the window keeps changing after it opened";

  const Rect& win = window->bounds;
  // One strip along the window's top: every control on it, the page row left of the buttons.
  for (const char* name : names) {
    const Rect& r = at[name].bounds;
    SCOPED_TRACE(name);
    EXPECT_GE(r.y, win.y);
    EXPECT_LT(r.y + r.height, win.y + 80);
    EXPECT_NEAR(r.centre_y(), at["Home"].bounds.centre_y(), 4);
    EXPECT_GT(shot.distinct_colours(r), 1) << "nothing drawn in " << shot.file;
  }
  EXPECT_LT(at["Home"].bounds.x, at["Library"].bounds.x);
  EXPECT_LT(at["News"].bounds.x + at["News"].bounds.width, at["Minimize"].bounds.x);
  EXPECT_LT(at["Minimize"].bounds.x, at["Maximize"].bounds.x);
  EXPECT_LT(at["Maximize"].bounds.x, at["Close"].bounds.x);
  EXPECT_GT(at["Close"].bounds.x + at["Close"].bounds.width, win.x + win.width - 80);

  // The pill sits behind Home only.
  const struct {
    const char* entry;
    bool pill;
  } rows[] = {{"Home", true}, {"Library", false}, {"News", false}};
  for (const auto& row : rows) {
    const double tint = pill_tint(shot, at[row.entry].bounds);
    if (row.pill) EXPECT_GE(tint, 5) << row.entry << " in " << shot.file;
    else EXPECT_LE(tint, 3) << row.entry << " in " << shot.file;
  }

  // Around the strip's controls the window shows the page colour (dark or light palette).
  const Rect corner{win.x + 4, win.y + 4, 24, 10};
  const double page = std::max(shot.share_of(corner, 0x0e0e12, 12), shot.share_of(corner, 0xf7f8f5, 12));
  EXPECT_GT(page, 0.9) << shot.file;
}

}  // namespace
}  // namespace tarvik::harness
