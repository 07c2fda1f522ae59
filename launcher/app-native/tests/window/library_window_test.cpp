// The Library page in the real launcher on a home with five profiles, two of them with their
// own icon and two in the group "Modded": the grid read on the screen at the cards' bounds
// (icons, the active card's outline, the group headings), typing into the search narrowing the
// cards, and a folded group staying folded when the launcher starts again.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <utility>

#include "harness/window_harness.h"

namespace tarvik::harness {
namespace {

struct Profile {
  const char* id;
  const char* name;
  bool icon;
  bool grouped;
};
constexpr std::array<Profile, 5> kProfiles{{
    {"0f8fad5b-d9cb-469f-a165-70867728950e", "Alpha Pack", true, true},
    {"7c9e6679-7425-40de-944b-e07fc1f90ae7", "Bravo Base", true, true},
    {"16fd2706-8baf-433b-82eb-8c7fada847da", "Crystal Caves", false, false},
    {"886313e1-3b8a-4372-9b90-0c9aee199e5d", "Delta Run", false, false},
    {"d9428888-122b-11e1-b85c-61cd3cbb3210", "Echo Hills", false, false},
}};
constexpr std::uint32_t kIconColour = 0xFF00FF;

// Of the showing controls with that name, the one lowest on the screen: the group's heading
// rather than the group pick list's option of the same name.
std::optional<Control> wait_for_lowest(const LauncherRun& run, const std::string& name) {
  std::optional<Control> best;
  wait_until([&] {
    for (const Control& c : run.controls())
      if (c.name == name && !c.bounds.empty() && (!best || c.bounds.y > best->bounds.y)) best = c;
    return best.has_value();
  });
  return best;
}

std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LibraryWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = WindowSession::shared();
    if (session_ == nullptr) GTEST_SKIP() << "needs Xvfb";
    home_.add_offline_account("Steve_l");
    std::string groups;
    for (const Profile& p : kProfiles) {
      home_.add_profile(p.id, p.name, "1.20.1");
      if (p.icon) {
        QImage icon(64, 64, QImage::Format_RGB32);
        icon.fill(QColor::fromRgb(kIconColour));
        ASSERT_TRUE(icon.save(QString::fromStdString((home_.backend() / "instances" / p.id / "icon.png").string())));
      }
      if (p.grouped) groups += std::string(groups.empty() ? "" : ",") + "\"group." + p.id + "\":\"Modded\"";
    }
    home_.write_backend_file("config/launcher-settings.json", "{\"ui\":{" + groups + "}}");
  }

  // Opens the Library and waits for the cards of `names` (their banners, which carry the
  // profile's name).
  void open_library(const LauncherRun& run, std::initializer_list<const char*> names) {
    ASSERT_TRUE(run.wait_for_control("Home", "heading")) << run.errors() << run.dump();
    auto library = run.wait_for_control("Library");
    ASSERT_TRUE(library) << run.dump();
    session_->click(*library);
    for (const char* name : names) ASSERT_TRUE(run.wait_for_control(name, "push button")) << name << run.dump();
  }

  WindowSession* session_ = nullptr;
  LauncherHome home_;
};

TEST_F(LibraryWindow, CardsShowIconsOutlineAndHeadingsAndTheSearchNarrowsThem) {
  LauncherRun run(*session_, home_);
  open_library(run, {"Alpha Pack", "Bravo Base", "Crystal Caves", "Delta Run", "Echo Hills"});
  auto modded = wait_for_lowest(run, "Modded");
  auto ungrouped = run.wait_for_text("Not in a group");
  ASSERT_TRUE(modded && ungrouped) << run.dump();

  // The first screen once the cards have slid in: two grabs in a row agree at every card.
  Screenshot shot;
  std::vector<Control> banners;
  std::vector<std::uint32_t> previous;
  ASSERT_TRUE(wait_until([&] {
    banners.clear();
    for (const Profile& p : kProfiles)
      if (auto b = run.find_control(p.name, "push button")) banners.push_back(*b);
    if (banners.size() != kProfiles.size()) return false;
    shot = session_->screenshot("grid");
    std::vector<std::uint32_t> probe;
    for (const Control& b : banners)
      for (auto [dx, dy] : {std::pair{1, 84}, {32, 32}, {100, 150}})
        probe.push_back(shot.pixel(b.bounds.x + dx, b.bounds.y + dy));
    return std::exchange(previous, probe) == probe;
  }, std::chrono::seconds(20))) << run.dump();

  for (const Control* heading : {&*modded, &*ungrouped}) {
    SCOPED_TRACE(heading->name);
    EXPECT_GT(shot.distinct_colours(heading->bounds), 3) << "the heading's chevron, name and count are drawn";
  }
  EXPECT_LT(modded->bounds.y, banners[0].bounds.y);
  EXPECT_LT(banners[1].bounds.y, ungrouped->bounds.y) << "the group before the ungrouped profiles";

  int outlined = 0;
  std::vector<std::uint32_t> edges;
  for (std::size_t i = 0; i < kProfiles.size(); ++i) {
    SCOPED_TRACE(kProfiles[i].name);
    const Rect& b = banners[i].bounds;
    ASSERT_FALSE(b.empty());
    ASSERT_LE(b.y + 90, shot.image.height()) << "the banners' upper half is on the first screen";
    // The icon replaces the version pill in the banner's top-left corner.
    const double icon = shot.share_of(Rect{b.x + 14, b.y + 14, 36, 36}, kIconColour, 24);
    if (kProfiles[i].icon) EXPECT_GT(icon, 0.8);
    else EXPECT_LT(icon, 0.05);
    edges.push_back(shot.pixel(b.x + 1, b.y + 84));
  }
  EXPECT_EQ(banners[0].bounds.y, banners[1].bounds.y) << "the group's two cards share a row";
  // Exactly one card, the active profile's, wears an outline along its edge.
  for (std::uint32_t e : edges) outlined += std::count(edges.begin(), edges.end(), e) == 1 ? 1 : 0;
  EXPECT_EQ(outlined, 1);

  auto search = run.wait_for_control("Search profiles");
  ASSERT_TRUE(search) << run.dump();
  session_->click(*search);
  session_->type("al");
  ASSERT_TRUE(run.wait_until_gone("Bravo Base")) << run.dump();
  for (const char* gone : {"Delta Run", "Echo Hills"}) EXPECT_FALSE(run.find_control(gone, "push button")) << gone;
  for (const char* kept : {"Alpha Pack", "Crystal Caves"}) EXPECT_TRUE(run.find_control(kept, "push button")) << kept;
  Screenshot narrowed = session_->screenshot("search");
  auto alpha = run.find_control("Alpha Pack", "push button");
  ASSERT_TRUE(alpha);
  EXPECT_GT(narrowed.share_of(Rect{alpha->bounds.x + 14, alpha->bounds.y + 14, 36, 36}, kIconColour, 24), 0.8);
}

TEST_F(LibraryWindow, AFoldedGroupStaysFoldedAfterARestart) {
  {
    LauncherRun run(*session_, home_);
    open_library(run, {"Alpha Pack", "Crystal Caves"});
    auto modded = wait_for_lowest(run, "Modded");
    ASSERT_TRUE(modded) << run.dump();
    session_->click(*modded);
    ASSERT_TRUE(run.wait_until_gone("Alpha Pack")) << run.dump();
    EXPECT_TRUE(run.find_control("Crystal Caves", "push button"));
    const auto stored = home_.backend() / "config" / "launcher-settings.json";
    ASSERT_TRUE(wait_until([&] { return read_text(stored).find("group.closed.Modded") != std::string::npos; },
                           std::chrono::seconds(20)))
        << read_text(stored);
  }
  LauncherRun again(*session_, home_);
  open_library(again, {"Crystal Caves", "Delta Run"});
  EXPECT_TRUE(wait_for_lowest(again, "Modded")) << "the folded group keeps its heading";
  for (const char* hidden : {"Alpha Pack", "Bravo Base"}) EXPECT_FALSE(again.find_control(hidden, "push button")) << hidden;
}

}  // namespace
}  // namespace tarvik::harness
