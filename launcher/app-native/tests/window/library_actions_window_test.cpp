// The Library's List mode in the real launcher with the real back end on a home with four
// profiles: a right press on a row swaps its actions for the menu's items, "Duplicate" adds the
// copy's row, two picked rows moved to "Modded/Survival" bring the toast and the group headings,
// and deleting both after the question removes their folders. Each step's screenshot is read at
// the controls' bounds.
#include <gtest/gtest.h>

#include <array>

#include "harness/screen_checks.h"
#include "harness/window_harness.h"

// Last: Xlib defines macros (Status, None, ...) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tarvik::harness {
namespace {

namespace fs = std::filesystem;

struct Profile {
  const char* id;
  const char* name;
};
constexpr std::array<Profile, 4> kProfiles{{
    {"3b241101-e2bb-4255-8caf-4136c566a962", "Amber Fields"},
    {"5a8b7c6d-1e2f-4a3b-9c8d-7e6f5a4b3c2d", "Birch Hollow"},
    {"9e107d9d-372b-4d6a-b1c2-0f1e2d3c4b5a", "Cinder Peaks"},
    {"c4ca4238-a0b9-4382-8dcc-509a6f75849b", "Dune Walk"},
}};

// A right press at a screen point, through the session's display.
void right_click(WindowSession& session, int x, int y) {
  session.move_to(x, y);
  Display* d = XOpenDisplay(session.display().c_str());
  ASSERT_NE(d, nullptr);
  XTestFakeButtonEvent(d, 3, True, CurrentTime);
  XSync(d, False);
  XTestFakeButtonEvent(d, 3, False, CurrentTime);
  XSync(d, False);
  XCloseDisplay(d);
}

// The control with that name and role drawn on the screen.
std::optional<Control> showing(const LauncherRun& run, const std::string& name, const std::string& role) {
  for (const Control& c : run.controls())
    if (c.name == name && c.role == role && !c.bounds.empty()) return c;
  return std::nullopt;
}

std::optional<Control> wait_showing(const LauncherRun& run, const std::string& name, const std::string& role) {
  std::optional<Control> found;
  wait_until([&] { return (found = showing(run, name, role)).has_value(); });
  return found;
}

int profile_folders(const fs::path& instances) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(instances))
    if (entry.is_directory()) ++n;
  return n;
}

class LibraryActionsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = WindowSession::shared();
    if (session_ == nullptr) GTEST_SKIP() << "needs Xvfb";
    home_.add_offline_account("Steve_a");
    for (const Profile& p : kProfiles) home_.add_profile(p.id, p.name, "1.20.1");
    home_.write_backend_file("config/launcher-settings.json", R"({"ui":{"library.view":"list"}})");
  }

  fs::path instances() const { return home_.backend() / "instances"; }

  WindowSession* session_ = nullptr;
  LauncherHome home_;
};

TEST_F(LibraryActionsWindow, MenuDuplicateMoveAndDeleteInTheList) {
  LauncherRun run(*session_, home_);
  ASSERT_TRUE(run.wait_for_control("Home", "heading")) << run.errors() << run.dump();
  auto library = run.wait_for_control("Library");
  ASSERT_TRUE(library) << run.dump();
  session_->click(*library);
  for (const Profile& p : kProfiles) ASSERT_TRUE(run.wait_for_text(p.name)) << p.name << run.dump();
  EXPECT_FALSE(run.find_control("Duplicate")) << "a row shows its menu before a press";

  // A right press on the first row shows its menu's items in place of its actions.
  auto amber = run.wait_for_text(kProfiles[0].name);
  ASSERT_TRUE(amber) << run.dump();
  right_click(*session_, amber->bounds.centre_x(), amber->bounds.centre_y());
  ASSERT_TRUE(wait_showing(run, "Duplicate", "push button")) << run.errors() << run.dump();
  Screenshot menu = session_->screenshot("menu");
  ASSERT_TRUE(menu.valid());
  for (const char* item : {"Edit", "Duplicate", "Share", "Export", "Back up", "Check files"}) {
    auto c = showing(run, item, "push button");
    ASSERT_TRUE(c) << item << "\n" << run.dump();
    expect_drawn(menu, *c);
    EXPECT_NEAR(c->bounds.centre_y(), amber->bounds.centre_y(), 40) << item << " is not on the pressed row";
  }

  // "Duplicate" adds the copy's row and its folder.
  session_->click(*showing(run, "Duplicate", "push button"));
  const std::string copy_name = std::string(kProfiles[0].name) + " copy";
  auto copy = wait_showing(run, copy_name, "label");
  ASSERT_TRUE(copy) << run.errors() << run.dump();
  EXPECT_TRUE(wait_until([&] { return profile_folders(instances()) == 5; })) << profile_folders(instances());
  Screenshot duplicated = session_->screenshot("duplicated");
  expect_drawn(duplicated, *copy);

  // Select, pick two rows and move them to "Modded/Survival".
  auto select = wait_for_lowest(run, "Select", "push button");
  ASSERT_TRUE(select) << run.dump();
  session_->click(*select);
  for (const Profile* p : {&kProfiles[1], &kProfiles[2]}) {
    auto box = wait_showing(run, p->name, "check box");
    ASSERT_TRUE(box) << p->name << "\n" << run.dump();
    session_->click(*box);
  }
  ASSERT_TRUE(run.wait_for_text("2 picked")) << run.dump();
  auto field = wait_showing(run, "Move to group", "text");
  ASSERT_TRUE(field) << run.dump();
  session_->click(*field);
  session_->type("Modded/Survival");
  Screenshot picked = session_->screenshot("picked");
  expect_drawn(picked, *field);
  for (const Profile* p : {&kProfiles[1], &kProfiles[2]}) expect_drawn(picked, *showing(run, p->name, "check box"));
  auto move = highest(run, "Move");
  ASSERT_TRUE(move) << run.dump();
  expect_drawn(picked, *move);
  session_->click(*move);
  auto toast = run.wait_for_text("Moved 2 profiles");
  ASSERT_TRUE(toast) << run.errors() << run.dump();
  EXPECT_TRUE(run.wait_for_text("They're in Modded \xE2\x80\xBA Survival now.")) << run.dump();
  // The headings fold their groups, so they are buttons: the parent, the nested group under it,
  // then the ungrouped rows.
  auto modded = wait_showing(run, "Modded", "push button");
  auto survival = wait_showing(run, "Survival", "push button");
  auto ungrouped = wait_showing(run, "Not in a group", "label");
  ASSERT_TRUE(modded && survival && ungrouped) << run.dump();
  EXPECT_LT(modded->bounds.y, survival->bounds.y);
  EXPECT_LT(survival->bounds.y, ungrouped->bounds.y) << "the group comes before the ungrouped rows";
  Screenshot moved = session_->screenshot("moved");
  expect_drawn(moved, *toast);
  expect_drawn(moved, *modded);
  expect_drawn(moved, *survival);
  expect_drawn(moved, *ungrouped);

  // "Delete" asks about both; "Delete profiles" removes both folders and their rows.
  for (const Profile* p : {&kProfiles[1], &kProfiles[2]}) {
    if (auto box = showing(run, p->name, "check box"); box && !box->checked) session_->click(*box);
  }
  ASSERT_TRUE(run.wait_for_text("2 picked")) << run.dump();
  auto del = highest(run, "Delete");
  ASSERT_TRUE(del) << run.dump();
  session_->click(*del);
  auto question = run.wait_for_text("Delete 2 profiles?");
  auto confirm = wait_showing(run, "Delete profiles", "push button");
  ASSERT_TRUE(question && confirm) << run.dump();
  Screenshot asked = session_->screenshot("asked");
  expect_drawn(asked, *question);
  expect_drawn(asked, *confirm);
  EXPECT_TRUE(fs::exists(instances() / kProfiles[1].id)) << "deleted before the answer";
  session_->click(*confirm);
  ASSERT_TRUE(wait_until([&] {
    return !fs::exists(instances() / kProfiles[1].id) && !fs::exists(instances() / kProfiles[2].id);
  })) << run.errors() << run.dump();
  EXPECT_TRUE(fs::exists(instances() / kProfiles[0].id));
  EXPECT_TRUE(fs::exists(instances() / kProfiles[3].id));
  for (const Profile* p : {&kProfiles[1], &kProfiles[2]}) EXPECT_TRUE(run.wait_until_gone(p->name)) << p->name;
  EXPECT_TRUE(run.wait_until_gone("Delete 2 profiles?")) << run.dump();
  auto dune = wait_showing(run, kProfiles[3].name, "label");
  ASSERT_TRUE(dune) << run.dump();
  Screenshot deleted = session_->screenshot("deleted");
  expect_drawn(deleted, *dune);
}

}  // namespace
}  // namespace tarvik::harness
