#include "root/modal_table.h"

#include <algorithm>

#include "app/constructors.h"
#include "app/update_cycle.h"
#include "root/page_views.h"

namespace tarvik::app {
namespace {

constexpr auto kPanelMotion = std::chrono::milliseconds(250);

bool profile_listed(const App& app, const std::string& id) {
  return std::any_of(app.profiles.begin(), app.profiles.end(), [&](const ProfileEntry& p) { return p.id == id; });
}

}  // namespace

bool dialog_is_open(const App& app, std::uint8_t kind) {
  switch (kind) {
    case kDoctorDialog: return app.doctor.has_value();
    case kSetupDialog: return app.setup.has_value();
    case kDeleteDialog: return app.delete_dialog.has_value();
    case kLibraryDialog: return app.library.delete_dialog.has_value();
    default: return kind >= kDoctorDialog && kind <= kLastModalKind && (app.open_dialogs >> kind & 1u) != 0;
  }
}

void set_dialog_flag(App& app, std::uint8_t dialog, bool open) {
  if (dialog == kDeleteDialog) {
    // The question is open only while it names a profile; its opening handler names it.
    if (!open) app.delete_dialog.reset();
    return;
  }
  if (dialog == kLibraryDialog) {
    // Likewise the Library's question is open only while it lists the picked profiles.
    if (!open) app.library.delete_dialog.reset();
    return;
  }
  if (dialog > kLastModalKind) return;
  const auto bit = static_cast<std::uint16_t>(1u << dialog);
  app.open_dialogs = static_cast<std::uint16_t>(open ? (app.open_dialogs | bit) : (app.open_dialogs & ~bit));
}

std::optional<std::uint8_t> active_modal_kind(const App& app) {
  if (view_drop_overlay(app)) return kDropOverlayLayer;
  for (std::uint8_t kind = kDoctorDialog; kind <= kLastModalKind; ++kind) {
    if (!dialog_is_open(app, kind)) continue;
    if (kind == kDeleteDialog && !profile_listed(app, *app.delete_dialog)) continue;
    if (kind == kAvatarDialog && app.accounts.list.empty() && app.tour_active == 0) continue;
    return kind;
  }
  return std::nullopt;
}

std::optional<std::uint8_t> dialog_for_escape(const App& app) {
  const auto top = active_modal_kind(app);
  if (!top || !app.held_close || app.held_close->dialog != *top) return top;
  for (std::uint8_t kind = static_cast<std::uint8_t>(*top + 1); kind <= kLastModalKind; ++kind)
    if (dialog_is_open(app, kind) && kind != app.held_close->dialog) return kind;
  return std::nullopt;
}

std::optional<Message> dialog_close_message(const App&, std::uint8_t kind) {
  switch (kind) {
    case kDoctorDialog: return Message(AppMsg::CloseDoctor);
    case kWhatsNewDialog: return Message(AppMsg::ChangelogCleared);
    case kNoticeDialog: return Message(AppMsg::DismissNotice);
    case kDeleteDialog: return Message(AppMsg::CloseDeleteDialog);
    case kLibraryDialog:
      return make::library(Message(LibraryMessage::SelectionAction, SelectionActionKind::CloseDeleteDialog));
    case kFinderDialog: return Message(AppMsg::ToggleFinder, false);
    case kFeedbackDialog: return Message(AppMsg::OpenFeedback, false);
    case kCrashDialog: return Message(AppMsg::DismissCrashDialog);
    case kGuideDialog: return Message(AppMsg::GuideStep, GuideMove{false, 0});
    case kAvatarDialog: return Message(AppMsg::OpenAvatarPicker, false);
    // The drop overlay goes with the drag, the setup wizard steps back, and the share and
    // update-all dialogs close through their own pages' messages.
    default: return std::nullopt;
  }
}

bool panel_is_open(const App& app, std::uint8_t panel) {
  switch (panel) {
    case kAccountMenuPanel: return app.account_menu_open;
    case kNotificationPanel: return app.toasts.centre_open;
    case 2: return dialog_is_open(app, kFinderDialog);
    case 3: return dialog_is_open(app, kAvatarDialog);
    case 4: return app.delete_dialog.has_value();
    case 5: return dialog_is_open(app, kGuideDialog);
    case 6: return app.profile_menu_for.has_value();
    case 7: return app.worlds_panel_shown;
    default: return false;
  }
}

bool note_panel_transitions(App& app, Clock::Instant now) {
  ViewRecords& r = app.view_records;
  std::uint8_t bits = 0;
  for (std::uint8_t i = 0; i < 8; ++i) {
    const bool was = (r.panel_bits >> i & 1u) != 0;
    const bool is = panel_is_open(app, i);
    if (is && !was) {
      r.panel_opened_at[i] = now;
      r.panel_closed_at[i].reset();
    } else if (was && !is) {
      r.panel_closed_at[i] = now;
    }
    if (is) bits = static_cast<std::uint8_t>(bits | 1u << i);
  }
  r.panel_bits = bits;
  const auto young = [&](const std::optional<Clock::Instant>& at) { return at && now - *at < kPanelMotion; };
  return std::any_of(r.panel_opened_at.begin(), r.panel_opened_at.end(), young) ||
         std::any_of(r.panel_closed_at.begin(), r.panel_closed_at.end(), young);
}

}  // namespace tarvik::app
