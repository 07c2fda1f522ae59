// A profile's page in the real launcher with the real back end: the Library card's banner opens
// the page with its title, version badges and the installed mods counted on the tab line; the
// Settings tab shows the Java choice with "Automatic" marked; "Choose a folder" brings the folder
// field; the "Library" link goes back. Each step's screenshot is read at the controls' bounds.
#include <gtest/gtest.h>

#include <QColor>

#include "harness/screen_checks.h"
#include "harness/window_harness.h"
#include "tarvik/testing/zip_bytes.h"

namespace tarvik::harness {
namespace {

constexpr const char* kProfileName = "Copper Trials";
constexpr const char* kProfileId = "0c0ffee0-0000-4000-8000-00000000c0de";

class ProfilePageWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = WindowSession::shared();
    if (session_ == nullptr) GTEST_SKIP() << "needs Xvfb";
    home_.add_offline_account("Steve_p");
    home_.add_profile(kProfileId, kProfileName, "1.21.1");
    const auto mods = home_.backend() / "instances" / kProfileId / "mods";
    std::filesystem::create_directories(mods);
    testing::write_zip_files(mods / "lantern-test.jar",
                             {{"fabric.mod.json", R"({"id":"lanterntest","name":"Lantern Test","version":"1.0.0"})"}});
    testing::write_zip_files(mods / "compass-test.jar",
                             {{"fabric.mod.json", R"({"id":"compasstest","name":"Compass Test","version":"2.0.0"})"}});
  }

  WindowSession* session_ = nullptr;
  LauncherHome home_;
};

TEST_F(ProfilePageWindow, OpensFromTheLibraryShowsTheJavaChoiceAndGoesBack) {
  LauncherRun run(*session_, home_);
  ASSERT_TRUE(run.wait_for_control("Home", "heading")) << run.errors() << run.dump();

  // The Library page, then the profile card's banner.
  auto library = run.wait_for_control("Library");
  ASSERT_TRUE(library) << run.dump();
  session_->click(*library);
  auto banner = wait_for_lowest(run, kProfileName, "push button");
  ASSERT_TRUE(banner) << run.dump();
  session_->click(*banner);

  auto mods_tab = run.wait_for_control("Mods · 2");
  ASSERT_TRUE(mods_tab) << run.dump();
  auto version = run.wait_for_text("1.21.1 · Fabric");
  auto update = run.wait_for_text("Tricky Trials");
  auto back = wait_for_lowest(run, "Library", "push button");
  ASSERT_TRUE(version && update && back) << run.dump();
  std::optional<Control> title;
  for (const Control& c : run.controls())
    if (c.name == kProfileName && c.role != "push button" && !c.bounds.empty()) title = c;
  ASSERT_TRUE(title) << run.dump();
  EXPECT_GT(title->bounds.y, back->bounds.y) << "the title sits under the header row";
  Screenshot page = session_->screenshot("page");
  ASSERT_TRUE(page.valid());
  for (const Control* c : {&*mods_tab, &*version, &*update, &*back, &*title}) expect_drawn(page, *c);

  // Settings: the Java strip with "Automatic" marked from the back end's answer.
  auto settings_tab = wait_for_lowest(run, "Settings", "push button");
  ASSERT_TRUE(settings_tab) << run.dump();
  session_->click(*settings_tab);
  auto automatic = run.wait_for_control("Automatic");
  auto choose = run.wait_for_control("Choose a folder");
  ASSERT_TRUE(automatic && choose) << run.dump();
  EXPECT_FALSE(run.find_control("Use it")) << "no folder field before it is chosen";
  // The marked choice is filled differently from the others.
  std::optional<std::uint32_t> marked, plain;
  wait_until([&] {
    Screenshot s = session_->screenshot("settings");
    marked = main_colour(s, automatic->bounds);
    plain = main_colour(s, choose->bounds);
    return *marked != *plain;
  }, std::chrono::seconds(20));
  EXPECT_NE(marked, plain) << "Automatic is not marked";
  Screenshot settings = session_->screenshot("settings");
  for (const Control* c : {&*automatic, &*choose}) expect_drawn(settings, *c);

  // Choosing a folder shows the field with its button, and marks that choice instead.
  session_->click(*choose);
  auto use_it = run.wait_for_control("Use it");
  ASSERT_TRUE(use_it) << run.dump();
  Screenshot field = session_->screenshot("folder-field");
  expect_drawn(field, *use_it);
  EXPECT_EQ(main_colour(field, choose->bounds), *marked);
  EXPECT_EQ(main_colour(field, automatic->bounds), *plain);
  std::optional<Control> input;
  for (const Control& c : run.controls())
    if (c.role == "text" && !c.bounds.empty() && c.bounds.y >= use_it->bounds.y - use_it->bounds.height &&
        c.bounds.x < use_it->bounds.x)
      input = c;
  ASSERT_TRUE(input) << run.dump();
  EXPECT_GT(input->bounds.width, use_it->bounds.width) << "the field takes the row's width";

  // The "Library" link returns to the Library page.
  back = wait_for_lowest(run, "Library", "push button");
  ASSERT_TRUE(back);
  session_->click(*back);
  ASSERT_TRUE(run.wait_until_gone("Mods · 2")) << run.dump();
  banner = wait_for_lowest(run, kProfileName, "push button");
  ASSERT_TRUE(banner) << run.dump();
  EXPECT_FALSE(run.find_control("Automatic"));
  Screenshot returned = session_->screenshot("library");
  expect_drawn(returned, *banner);
}

}  // namespace
}  // namespace tarvik::harness
