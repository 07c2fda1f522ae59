#include "app/navigation.h"

#include <array>
#include <mutex>

#include "app/app.h"
#include "app/readers.h"
#include "app/shared_functions.h"

namespace tarvik::app {
namespace {

constexpr std::array<std::string_view, 14> kPageNames{"home",   "library", "settings", "accounts", "profile",
                                                      "import", "stats",   "clips",    "news",     "events",
                                                      "cosmetics", "friends", "modpacks", "textures"};

std::mutex& reporter_lock() {
  static std::mutex m;
  return m;
}
std::function<void(std::string_view)>& reporter() {
  static std::function<void(std::string_view)> r;
  return r;
}

std::optional<std::uint8_t> nav_tab_of(const App& app, Page left) {
  switch (left) {
    case Page::Home: return 0;
    case Page::Library:
    case Page::Import:
    case Page::Modpacks: return 1;
    case Page::Profile: return app.profile_page && app.profile_page->tab != 0 ? 2 : 1;
    case Page::Cosmetics: return 3;
    case Page::Clips: return 4;
    case Page::Events: return 5;
    case Page::News: return 6;
    default: return std::nullopt;
  }
}

std::optional<std::string> open_profile_id(const App& app) {
  if (!app.profile_page) return std::nullopt;
  return app.profile_page->profile_id;
}

}  // namespace

std::string_view page_name(Page page) {
  const auto i = static_cast<std::size_t>(page);
  return i < kPageNames.size() ? kPageNames[i] : std::string_view{};
}

void set_page_view_reporter(std::function<void(std::string_view)> r) {
  std::lock_guard guard(reporter_lock());
  reporter() = std::move(r);
}

void set_page(App& app, Page page) {
  Navigation& nav = app.nav;
  if (nav.page != page) {
    nav.previous_nav_tab = nav.page ? nav_tab_of(app, *nav.page) : std::nullopt;
    std::function<void(std::string_view)> report;
    {
      std::lock_guard guard(reporter_lock());
      report = reporter();
    }
    if (report) report(page_name(page));
  }
  if (!nav.navigating_history && nav.page && (*nav.page != page || page == Page::Profile)) {
    HistoryEntry left{*nav.page, *nav.page == Page::Profile ? open_profile_id(app) : std::nullopt};
    if (nav.back.empty() || nav.back.back() != left) {
      nav.back.push_back(std::move(left));
      if (nav.back.size() > kBackStackLimit) nav.back.erase(nav.back.begin());
    }
    nav.forward.clear();
  }
  nav.page = page;
}

std::optional<HistoryEntry> current_location(const App& app) {
  if (!app.nav.page) return std::nullopt;
  return HistoryEntry{*app.nav.page, *app.nav.page == Page::Profile ? open_profile_id(app) : std::nullopt};
}

AppTask go_to_history_entry(App& app, const HistoryEntry& entry) {
  app.nav.navigating_history = true;
  AppTask task;
  if (entry.page == Page::Profile && entry.profile_id) {
    if (open_profile_id(app) == entry.profile_id)
      task = app.update(Message(AppMsg::Navigate, Page::Profile));
    else if (find_profile_index(app.profiles, *entry.profile_id))
      task = app.update(Message(AppMsg::OpenProfile, *entry.profile_id));
    else
      task = app.update(Message(AppMsg::Navigate, Page::Library));
  } else {
    task = app.update(Message(AppMsg::Navigate, entry.page == Page::Profile ? Page::Library : entry.page));
  }
  app.nav.navigating_history = false;
  return task;
}

std::optional<std::string> message_sound(const App& app, const Message& message) {
  const auto tag = app_tag(message);
  if (!tag) return std::nullopt;
  switch (*tag) {
    case AppMsg::JoinServer: return "launch";
    case AppMsg::OpenProfile:
    case AppMsg::OpenNewProfileDialog:
    case AppMsg::CreateProfile:
    case AppMsg::SetUiSetting:
    case AppMsg::SelectProfile: return "click";
    case AppMsg::Navigate: {
      const auto* page = message.get<Page>();
      if (page && app.nav.page != *page) return "pixel";
      return std::nullopt;
    }
    case AppMsg::PlayOrStop: {
      const auto* id = message.get<std::string>();
      if (!id) return std::nullopt;
      const RunState state = profile_run_state(app, *id);
      if (state == RunState::Idle) return "launch";
      if (state == RunState::Running) return "close";
      return std::nullopt;
    }
    case AppMsg::ChangelogCleared:
    case AppMsg::DismissNotice:
    case AppMsg::StopGame: return "close";
    case AppMsg::LaunchReply: {
      const auto* r = message.get<ProfileReply>();
      if (r && reply_status_is_200(r->reply)) return std::nullopt;
      return "error";
    }
    default: return std::nullopt;
  }
}

void play_message_sound(const App& app, const Message& message) {
  if (!app.hooks.ui_sound) return;
  if (auto sound = message_sound(app, message)) app.hooks.ui_sound(*sound);
}

AppTask restore_main_window(const App& app) {
  if (app.main_window == 0) return {};
  return AppTask::batch({AppTask::toolkit(ui::Task::window(ui::WindowOp::minimize(app.main_window, false))),
                         AppTask::toolkit(ui::Task::window(ui::WindowOp::focus(app.main_window)))});
}

}  // namespace tarvik::app
