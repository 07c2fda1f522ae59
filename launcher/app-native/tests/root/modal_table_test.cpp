// The one table of modal layers: which one is on top, what Escape reaches while one fades
// out, and the clock of the panels that slide in and out.
#include "root/modal_table.h"

#include <gtest/gtest.h>

#include "app/update_cycle.h"
#include "motion/motion.h"
#include "tarvik/clock.h"

namespace tarvik::app {
namespace {

using namespace std::chrono_literals;

TEST(ModalTable, TheLowestOpenKindIsOnTop) {
  App app;
  EXPECT_EQ(active_modal_kind(app), std::nullopt);
  app.doctor = DoctorPanel{};
  set_dialog_flag(app, kCrashDialog, true);
  EXPECT_EQ(active_modal_kind(app), kDoctorDialog);
  app.doctor.reset();
  EXPECT_EQ(active_modal_kind(app), kCrashDialog);
}

TEST(ModalTable, TheDeleteQuestionAndTheAvatarPickerNeedTheirConditions) {
  App app;
  app.profiles.push_back(ProfileEntry{"kept", "Kept", "1.21", "", nullptr});
  app.delete_dialog = "gone";
  set_dialog_flag(app, kAvatarDialog, true);
  // A question about a profile no longer listed is no layer, yet it is open and its panel
  // still counts; the picker without an account or the tour is no layer either.
  EXPECT_EQ(active_modal_kind(app), std::nullopt);
  EXPECT_TRUE(dialog_is_open(app, kDeleteDialog));
  EXPECT_TRUE(panel_is_open(app, 4));
  app.tour_active = 1;
  EXPECT_EQ(active_modal_kind(app), kAvatarDialog);
  app.delete_dialog = "kept";
  EXPECT_EQ(active_modal_kind(app), kDeleteDialog);
  set_dialog_flag(app, kDeleteDialog, false);
  EXPECT_FALSE(app.delete_dialog);
}

TEST(ModalTable, EscapeActsOnTheNextOpenKindWhileTheTopOneFadesOut) {
  App app;
  set_dialog_flag(app, kFinderDialog, true);
  set_dialog_flag(app, kCrashDialog, true);
  EXPECT_EQ(dialog_for_escape(app), kFinderDialog);
  app.held_close = HeldClose{{}, kFinderDialog, 1, Message(AppMsg::ToggleFinder, false)};
  EXPECT_EQ(dialog_for_escape(app), kCrashDialog);
  EXPECT_TRUE(dialog_close_message(app, kCrashDialog)->is(AppMsg::DismissCrashDialog));
  set_dialog_flag(app, kCrashDialog, false);
  EXPECT_EQ(dialog_for_escape(app), std::nullopt);
  EXPECT_FALSE(dialog_close_message(app, kSetupDialog));  // Escape steps the wizard back instead
}

TEST(PanelClock, OpeningsAndClosingsMoveForAQuarterSecond) {
  FakeClock clock;
  App app;
  const auto at = [&] { return clock.monotonic_now(); };
  EXPECT_FALSE(note_panel_transitions(app, at()));
  app.account_menu_open = true;
  EXPECT_TRUE(note_panel_transitions(app, at()));
  clock.advance(100ms);
  EXPECT_TRUE(note_panel_transitions(app, at()));
  app.account_menu_open = false;  // closed 0.1 s after it opened
  EXPECT_TRUE(note_panel_transitions(app, at()));
  EXPECT_TRUE(app.view_records.panel_opened_at[kAccountMenuPanel]);
  clock.advance(240ms);
  EXPECT_TRUE(note_panel_transitions(app, at()));
  clock.advance(10ms);
  EXPECT_FALSE(note_panel_transitions(app, at()));

  // Panels already open at the first call count as just opened.
  App later;
  later.toasts.centre_open = true;
  EXPECT_TRUE(note_panel_transitions(later, at()));
  clock.advance(300ms);
  EXPECT_FALSE(note_panel_transitions(later, at()));
}

}  // namespace
}  // namespace tarvik::app
