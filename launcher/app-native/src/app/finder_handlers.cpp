// The command finder, the welcome guide, the profile selection, the sign-in step switch and
// the settings sections.
#include <algorithm>
#include <array>

#include "app/handlers.h"
#include "app/shared_functions.h"
#include "app/update_cycle.h"
#include "i18n/translation.h"
#include "text/list_order.h"

namespace tarvik::app {
namespace {

struct GuidePage {
  const char* title;
  Page page;
};
// The page each step of the welcome guide shows.
constexpr std::array<GuidePage, kGuideSteps> kGuidePages{{
    {"Home", Page::Home},
    {"Library", Page::Library},
    {"Wardrobe", Page::Cosmetics},
    {"Friends", Page::Friends},
    {"Events", Page::Events},
    {"Settings", Page::Settings},
}};

bool contains_ignoring_case(std::string_view text, std::string_view query) {
  if (query.empty()) return true;
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
  return std::search(text.begin(), text.end(), query.begin(), query.end(),
                     [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

}  // namespace

std::vector<FinderEntry> finder_entries(const App& app) {
  // Pages and profiles; settings, friends and content entries join with their pages.
  static constexpr std::array<std::pair<const char*, Page>, 5> kPages{{
      {"Home", Page::Home}, {"Library", Page::Library}, {"Settings", Page::Settings},
      {"Accounts", Page::Accounts}, {"Stats", Page::Stats},
  }};
  const std::string_view query = app.finder_query ? std::string_view(*app.finder_query) : std::string_view();
  std::vector<FinderEntry> out;
  for (const auto& [title, page] : kPages) {
    std::string shown = translate_to_string(title);
    if (contains_ignoring_case(shown, query))
      out.push_back(FinderEntry{std::move(shown), translate_to_string("Page"), Message(AppMsg::Navigate, page)});
  }
  for (const ProfileEntry& p : app.profiles)
    if (contains_ignoring_case(p.name, query))
      out.push_back(FinderEntry{p.name, translate_to_string("Profile"), Message(AppMsg::OpenProfile, p.id)});
  return out;
}

AppTask handle_toggle_finder(App& app, const Message& message) {
  const auto* flag = message.get<bool>();
  const bool open = flag && *flag && !(app.accounts.list.empty() && app.tour_active == 0);
  set_dialog_flag(app, kFinderDialog, open);
  if (!open) {
    app.finder_query.reset();
    return {};
  }
  if (app.finder_query) return {};  // already open
  app.finder_query = std::string();
  app.account_menu_open = false;
  app.finder_cursor = 0;
  return AppTask::toolkit(focus_task_finder());
}

AppTask handle_finder_query_changed(App& app, const Message& message) {
  const auto* text = message.get<std::string>();
  if (!text) return {};
  app.finder_query = *text;
  app.finder_cursor = 0;
  return {};
}

AppTask handle_type_finder_query(App& app, const Message& message) {
  const auto* text = message.get<std::string>();
  if (!text) return {};
  return app.update(Message(AppMsg::FinderQueryChanged, *text));
}

AppTask handle_finder_move(App& app, const Message& message) {
  const auto* step = message.get<std::int32_t>();
  if (!step) return {};
  if (!app.finder_query) return app.update(Message(AppMsg::FocusStep, *step < 0));
  const auto count = static_cast<std::int64_t>(finder_entries(app).size());
  if (count == 0) return {};
  app.finder_cursor = ((app.finder_cursor + *step) % count + count) % count;
  return {};
}

AppTask handle_finder_choose(App& app, const Message& message) {
  if (!app.finder_query) return {};
  const auto* index = message.get<std::uint64_t>();
  std::vector<FinderEntry> entries = finder_entries(app);
  const std::uint64_t at = index ? *index : static_cast<std::uint64_t>(std::max<std::int64_t>(app.finder_cursor, 0));
  AppTask closing = app.update(Message(AppMsg::ToggleFinder, false));
  if (at >= entries.size()) return closing;
  Message chosen = std::move(entries[at].message);
  return AppTask::batch({std::move(closing), app.update(std::move(chosen))});
}

AppTask handle_guide_step(App& app, const Message& message) {
  // A bare flag (the guide dialog's close) keeps the step.
  std::optional<GuideMove> move;
  if (const auto* m = message.get<GuideMove>()) move = *m;
  else if (const auto* open = message.get<bool>()) move = GuideMove{*open, app.guide_step};
  if (!move) return {};
  app.account_menu_open = false;
  app.guide_active = move->open && move->step < kGuideSteps;
  app.guide_step = move->step;
  set_dialog_flag(app, kGuideDialog, app.guide_active);
  if (!app.guide_active) return {};
  return app.update(Message(AppMsg::Navigate, kGuidePages[move->step].page));
}

AppTask handle_start_guide(App& app, const Message&) {
  return AppTask::batch({app.update(Message(AppMsg::SetupDone)), app.update(Message(AppMsg::GuideStep, GuideMove{true, 0}))});
}

AppTask handle_select_profile(App& app, const Message& message) {
  const auto* index = message.get<std::uint64_t>();
  if (!index) return {};
  const std::size_t last = app.profiles.empty() ? 0 : app.profiles.size() - 1;
  app.selected_profile = std::min<std::size_t>(*index, last);
  if (!app.selection_changed_at) app.selection_changed_at = app.now();
  return {};
}

AppTask handle_mark_selection(App& app, const Message& message) {
  const auto* on = message.get<bool>();
  if (on && *on) app.selection_changed_at = app.now();
  else app.selection_changed_at.reset();
  return {};
}

AppTask handle_expand_home_versions(App& app, const Message& message) {
  if (const auto* on = message.get<bool>()) app.home_versions_expanded = *on;
  return {};
}

AppTask handle_set_sign_in_step(App& app, const Message& message) {
  if (const auto* on = message.get<bool>()) app.sign_in_step = *on;
  return {};
}

AppTask handle_open_settings_section(App& app, const Message& message) {
  const auto* section = message.get<std::string>();
  if (!section) return {};
  if (*section == "Updates" && app.settings_section != "Updates") app.updates_opened_at = app.now();
  app.settings_section = *section;
  if (*section == "Storage") return app.update(Message(AppMsg::Storage));
  return {};
}

}  // namespace tarvik::app
