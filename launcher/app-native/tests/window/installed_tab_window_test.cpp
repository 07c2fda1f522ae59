// The Installed tab of a profile in the real launcher with the real back end on a profile filled
// on disk: the mods are listed by their titles; a selected mod turned off dims its row and is
// renamed to .jar.disabled; removing it offers "Recently deleted · 1", whose "Restore" brings the
// file back. Each step's screenshot is read at the controls' bounds.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <array>

#include "harness/screen_checks.h"
#include "harness/window_harness.h"
#include "tarvik/testing/zip_bytes.h"

namespace tarvik::harness {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProfileName = "Amber Works";
constexpr const char* kProfileId = "6a1b2c3d-0000-4000-8000-00000000a44e";

struct Mod {
  const char* file;
  const char* id;
  const char* title;
  QRgb icon;
};
constexpr std::array<Mod, 3> kMods{{{"lantern-test.jar", "lanterntest", "Lantern Test", 0xFFD04010},
                                    {"compass-test.jar", "compasstest", "Compass Test", 0xFF1060D0},
                                    {"anvil-test.jar", "anviltest", "Anvil Test", 0xFF20A040}}};

std::string png_bytes(QRgb colour) {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// The smallest rectangle holding every pixel of `area` near `colour`.
Rect colour_bounds(const Screenshot& shot, const Rect& area, std::uint32_t colour) {
  int left = area.x + area.width, top = area.y + area.height, right = area.x, bottom = area.y;
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x) {
      if (shot.share_of(Rect{x, y, 1, 1}, colour, 24) < 1) continue;
      left = std::min(left, x), right = std::max(right, x + 1), top = std::min(top, y), bottom = std::max(bottom, y + 1);
    }
  return Rect{left, top, right - left, bottom - top};
}

// The row's check box: of the controls with the mod's title, the leftmost.
std::optional<Control> check_box(const LauncherRun& run, const std::string& title) {
  std::optional<Control> best;
  for (const Control& c : run.controls())
    if (c.name == title && !c.bounds.empty() && (!best || c.bounds.x < best->bounds.x)) best = c;
  return best;
}

// The title as drawn in its row.
std::optional<Control> title_label(const LauncherRun& run, const std::string& title) {
  for (const Control& c : run.controls())
    if (c.name == title && c.role == "label" && !c.bounds.empty()) return c;
  return std::nullopt;
}

class InstalledTabWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = WindowSession::shared();
    if (session_ == nullptr) GTEST_SKIP() << "needs Xvfb";
    home_.add_offline_account("Steve_i");
    home_.add_profile(kProfileId, kProfileName, "1.21.1");
    for (const Mod& mod : kMods) {
      const std::string icon = std::string("assets/") + mod.id + "/icon.png";
      const std::string manifest = std::string(R"({"schemaVersion":1,"id":")") + mod.id + R"(","name":")" + mod.title +
                                   R"(","version":"1.2.0","authors":["Ada Vale"],"icon":")" + icon + R"("})";
      fs::create_directories(mods());
      testing::write_zip_files(mods() / mod.file, {{"fabric.mod.json", manifest}, {icon, png_bytes(mod.icon)}});
    }
    fs::create_directories(profile() / "resourcepacks");
    testing::write_zip_files(profile() / "resourcepacks" / "dusk-tones.zip",
                             {{"pack.mcmeta", R"({"pack":{"pack_format":34,"description":"Dusk Tones"}})"}});
    fs::create_directories(profile() / "shaderpacks");
    testing::write_zip_files(profile() / "shaderpacks" / "soft-light.zip", {{"shaders/final.fsh", "void main() {}"}});
  }

  fs::path profile() const { return home_.backend() / "instances" / kProfileId; }
  fs::path mods() const { return profile() / "mods"; }

  WindowSession* session_ = nullptr;
  LauncherHome home_;
};

TEST_F(InstalledTabWindow, TurnsOffRemovesAndRestoresAMod) {
  LauncherRun run(*session_, home_);
  ASSERT_TRUE(run.wait_for_control("Home", "heading")) << run.errors() << run.dump();
  auto library = run.wait_for_control("Library");
  ASSERT_TRUE(library) << run.dump();
  session_->click(*library);
  auto banner = wait_for_lowest(run, kProfileName, "push button");
  ASSERT_TRUE(banner) << run.errors() << run.dump();
  session_->click(*banner);

  // The Mods tab lists the three jars by their titles, each with its icon; the pack and the
  // shader are counted on their own tabs only.
  ASSERT_TRUE(run.wait_for_control("Mods · 3")) << run.errors() << run.dump();
  EXPECT_TRUE(run.wait_for_control("Resource packs · 1", {}, std::chrono::seconds(10))) << run.dump();
  EXPECT_TRUE(run.wait_for_control("Shaders · 1", {}, std::chrono::seconds(10))) << run.dump();
  std::array<std::optional<Control>, 3> titles;
  for (std::size_t i = 0; i < kMods.size(); ++i) {
    ASSERT_TRUE(wait_until([&] { return (titles[i] = title_label(run, kMods[i].title)).has_value(); }))
        << kMods[i].title << "\n" << run.dump();
  }
  EXPECT_FALSE(run.find_control("Dusk Tones")) << "a resource pack in the mods list";
  Screenshot listed = session_->screenshot("listed");
  ASSERT_TRUE(listed.valid());
  for (const auto& t : titles) expect_drawn(listed, *t);
  // Each row shows its mod's own icon in a 40-pixel box left of the title.
  for (std::size_t i = 0; i < kMods.size(); ++i) {
    const Rect row{0, titles[i]->bounds.y - 16, titles[i]->bounds.x, titles[i]->bounds.height + 40};
    const Rect icon = colour_bounds(listed, row, kMods[i].icon & 0xFFFFFF);
    EXPECT_TRUE(icon.width >= 36 && icon.width <= 42 && icon.height >= 36 && icon.height <= 42)
        << kMods[i].title << ": icon " << icon.width << "x" << icon.height;
    EXPECT_LT(titles[i]->bounds.x - (icon.x + icon.width), 24) << kMods[i].title;
  }
  const int plain_ink = ink_contrast(listed, titles[1]->bounds);
  EXPECT_NEAR(plain_ink, ink_contrast(listed, titles[0]->bounds), 24) << "the titles are drawn alike";

  // Select Compass Test and turn it off: the file is renamed and its row dims.
  auto check = check_box(run, "Compass Test");
  ASSERT_TRUE(check) << run.dump();
  session_->click(*check);
  ASSERT_TRUE(run.wait_for_text("1 selected")) << run.dump();
  auto turn_off = highest(run, "Turn off");
  ASSERT_TRUE(turn_off) << run.dump();
  Screenshot selected = session_->screenshot("selected");
  expect_drawn(selected, *turn_off);
  session_->click(*turn_off);
  ASSERT_TRUE(wait_until([&] { return fs::exists(mods() / "compass-test.jar.disabled"); })) << run.dump();
  EXPECT_FALSE(fs::exists(mods() / "compass-test.jar"));
  ASSERT_TRUE(run.wait_until_gone("1 selected")) << run.dump();
  Screenshot dimmed;
  std::optional<Control> compass;
  EXPECT_TRUE(wait_until(
      [&] {
        compass = title_label(run, "Compass Test");
        if (!compass) return false;
        dimmed = session_->screenshot("turned-off");
        return ink_contrast(dimmed, compass->bounds) < plain_ink * 3 / 4;
      },
      std::chrono::seconds(20)))
      << "the turned-off row keeps its ink: " << (compass ? ink_contrast(dimmed, compass->bounds) : -1) << " of "
      << plain_ink;
  auto lantern = title_label(run, "Lantern Test");
  ASSERT_TRUE(compass && lantern) << run.dump();
  EXPECT_NEAR(ink_contrast(dimmed, lantern->bounds), plain_ink, 24) << "another row dimmed too";
  EXPECT_FALSE(run.find_control("Recently deleted · 1"));

  // Select it again and remove it: it leaves the list and waits in Recently deleted.
  check = check_box(run, "Compass Test");
  ASSERT_TRUE(check) << run.dump();
  session_->click(*check);
  ASSERT_TRUE(run.wait_for_text("1 selected")) << run.dump();
  auto remove = highest(run, "Remove");
  ASSERT_TRUE(remove) << run.dump();
  session_->click(*remove);
  auto deleted = run.wait_for_control("Recently deleted · 1");
  ASSERT_TRUE(deleted) << run.errors() << run.dump();
  EXPECT_FALSE(fs::exists(mods() / "compass-test.jar.disabled"));
  EXPECT_FALSE(fs::exists(mods() / "compass-test.jar"));
  EXPECT_TRUE(run.wait_until_gone("Compass Test")) << run.dump();
  Screenshot removed = session_->screenshot("removed");
  expect_drawn(removed, *deleted);
  EXPECT_TRUE(title_label(run, "Lantern Test") && title_label(run, "Anvil Test")) << run.dump();

  // The Recently deleted view lists it with "Restore"; restoring brings the file back as it left.
  session_->click(*deleted);
  auto restore = run.wait_for_control("Restore");
  ASSERT_TRUE(restore) << run.dump();
  auto waiting = run.wait_for_text("Compass Test");
  ASSERT_TRUE(waiting) << run.dump();
  EXPECT_TRUE(run.wait_for_text("removed today")) << run.dump();
  EXPECT_FALSE(run.find_control("Restore all")) << "one item offers no Restore all";
  Screenshot bin = session_->screenshot("recently-deleted");
  expect_drawn(bin, *restore);
  expect_drawn(bin, *waiting);
  session_->click(*restore);
  ASSERT_TRUE(wait_until([&] { return fs::exists(mods() / "compass-test.jar.disabled"); })) << run.dump();
  auto back = run.wait_for_text(" is back");
  ASSERT_TRUE(back) << run.dump();
  // With the bin empty the view closes on the list again, the mod in it.
  ASSERT_TRUE(run.wait_until_gone("Restore")) << run.dump();
  std::optional<Control> returned;
  ASSERT_TRUE(wait_until([&] { return (returned = title_label(run, "Compass Test")).has_value(); })) << run.dump();
  Screenshot restored = session_->screenshot("restored");
  expect_drawn(restored, *returned);
  EXPECT_FALSE(run.find_control("Recently deleted · 1"));
}

}  // namespace
}  // namespace tarvik::harness
