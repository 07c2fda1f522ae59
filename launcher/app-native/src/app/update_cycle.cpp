#include "app/update_cycle.h"

#include "app/notes_file.h"
#include "app/settings_doc.h"
#include "jobs/app_tasks.h"
#include "motion/motion.h"
#include "theme/appearance.h"

namespace tarvik::app {
namespace {

// The open flag of a dialog's message; the guide counts as open only on one of its steps.
const bool* flag_of(const Message& m) {
  static constexpr bool kOpen = true, kClosed = false;
  if (const auto* move = m.get<GuideMove>()) return move->open && move->step < kGuideSteps ? &kOpen : &kClosed;
  return m.get<bool>();
}

// Step 3 of the cycle: whether the message is held, releases a held one, or runs as usual.
std::optional<AppTask> held_close_step(App& app, const Message& message) {
  if (message.is(AppMsg::Noop)) {
    const auto* seq = message.get<std::uint64_t>();
    if (!seq || !app.held_close || app.held_close->sequence != *seq) return AppTask{};
    Message held = std::move(app.held_close->message);
    app.held_close.reset();
    return app.handle(std::move(held));
  }
  if (auto opened = dialog_opened_by(message); opened && app.held_close && app.held_close->dialog == *opened)
    app.held_close.reset();
  auto closed = dialog_closed_by(message);
  if (!closed || app.held_close || !motion_allowed() || !dialog_is_open(app, *closed)) return std::nullopt;
  play_message_sound(app, message);
  const std::uint64_t sequence = ++app.hold_counter;
  app.held_close = HeldClose{app.now(), *closed, sequence, message};
  return held_message_tick_task(sequence);
}

// Steps 4 and 6: the outgoing picture's end, and a pending change of look.
AppTask look_change_step(App& app) {
  const Clock::Instant now = app.now();
  if (app.outgoing_look && app.outgoing_look->shown_since && now - *app.outgoing_look->shown_since >= kOutgoingLookTime)
    app.outgoing_look.reset();
  if (!appearance_change_pending()) {
    app.look_change_started.reset();
    return {};
  }
  if (!motion_allowed() || (app.look_change_started && now - *app.look_change_started > kLookCaptureWait)) {
    take_theme_change();
    app.look_change_started.reset();
    return {};
  }
  if (app.look_change_started) return {};
  app.look_change_started = now;
  std::vector<AppTask> capture;
  if (app.main_window != 0)
    capture.push_back(AppTask::toolkit(ui::Task::window(ui::WindowOp::capture(
        app.main_window, [](ui::Screenshot shot) { return Message(AppMsg::PictureLoaded, std::move(shot)); }))));
  capture.push_back(AppTask::delayed(kLookCaptureLimit, Message(AppMsg::PictureLoaded)));
  return AppTask::batch(std::move(capture));
}

void save_notes_step(App& app) {
  // Without a folder (before the start has named one) the change waits for one.
  if (!app.toasts.notes_changed || app.user_data.empty()) return;
  app.toasts.notes_changed = false;
  if (app.tour_mode) return;
  save_notes_file(app.user_data, notes_document(app.toasts.notes));
}

}  // namespace

std::optional<std::uint8_t> dialog_closed_by(const Message& m) {
  const auto tag = app_tag(m);
  if (!tag) return std::nullopt;
  switch (*tag) {
    case AppMsg::CloseDoctor: return kDoctorDialog;
    case AppMsg::SetupDone: return kSetupDialog;
    case AppMsg::ChangelogCleared: return kWhatsNewDialog;
    case AppMsg::DismissNotice: return kNoticeDialog;
    case AppMsg::DeleteProfile:
    case AppMsg::CloseDeleteDialog: return kDeleteDialog;
    case AppMsg::DismissCrashDialog:
    case AppMsg::AnswerCrashReport: return kCrashDialog;
    case AppMsg::ToggleFinder:
    case AppMsg::OpenFeedback:
    case AppMsg::GuideStep:
    case AppMsg::OpenAvatarPicker: {
      const bool* on = flag_of(m);
      if (!on || *on) return std::nullopt;
      if (*tag == AppMsg::ToggleFinder) return kFinderDialog;
      if (*tag == AppMsg::OpenFeedback) return kFeedbackDialog;
      if (*tag == AppMsg::GuideStep) return kGuideDialog;
      return kAvatarDialog;
    }
    default: return std::nullopt;
  }
}

std::optional<std::uint8_t> dialog_opened_by(const Message& m) {
  const auto tag = app_tag(m);
  if (!tag) return std::nullopt;
  switch (*tag) {
    case AppMsg::CheckProfile:
    case AppMsg::TourCheckFirstProfile: return kDoctorDialog;
    case AppMsg::SetupContinue: return kSetupDialog;
    case AppMsg::ShareProfile: return kShareDialog;
    case AppMsg::ChangelogLoaded: return kWhatsNewDialog;
    case AppMsg::OpenDeleteDialog: return kDeleteDialog;
    case AppMsg::ToggleFinder:
    case AppMsg::OpenFeedback:
    case AppMsg::GuideStep:
    case AppMsg::OpenAvatarPicker: {
      const bool* on = flag_of(m);
      if (!on || !*on) return std::nullopt;
      if (*tag == AppMsg::ToggleFinder) return kFinderDialog;
      if (*tag == AppMsg::OpenFeedback) return kFeedbackDialog;
      if (*tag == AppMsg::GuideStep) return kGuideDialog;
      return kAvatarDialog;
    }
    default: return std::nullopt;
  }
}

AppTask App::update(Message message) {
  toasts.clock = clock;
  const auto top_before = active_modal_kind(*this);
  toasts.prefs = read_notification_prefs(settings, !running_ids.empty());
  AppTask task;
  if (auto decided = held_close_step(*this, message)) {
    task = std::move(*decided);
  } else {
    play_message_sound(*this, message);
    task = handle(std::move(message));
  }
  if (AppTask capture = look_change_step(*this); !capture.is_none()) task = AppTask::batch({std::move(task), std::move(capture)});
  if (auto top = active_modal_kind(*this); top && top != top_before) {
    account_menu_open = false;
    toasts.centre_open = false;
    worlds_panel_shown = false;
    profile_menu_for.reset();
  }
  toasts.prefs = read_notification_prefs(settings, !running_ids.empty());
  drain_toast_inbox(toasts);
  if (badge) badge->step(toasts.notes);
  save_notes_step(*this);
  return task;
}

}  // namespace tarvik::app
