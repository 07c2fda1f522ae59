#pragma once
// The Installed tab of a profile page: the bar above the list (toolbar or selection bar), one
// row per installed item, the update strip, the Recently deleted view and the empty state,
// with the small text rules they are built from. Every view reads the page and sends
// messages; none keeps state beyond the widgets' own hover, focus and animation cells.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "profile_page/installed/list_order.h"
#include "profile_page/page_messages.h"
#include "profile_page/page_state.h"
#include "tarvik/clock.h"
#include "tarvik/ui/widget.h"

namespace tarvik::app {

// The ready-made messages the tab sends besides its list messages.
struct InstalledMessages {
  std::function<ui::Message(ContentListMsg)> list = content_list_message;
  ui::Message check_updates = ui::Message(AppMsg::LoadProfileDetails);
  // `UpdateMods` with a file, or with an empty text for the Update all view.
  std::function<ui::Message(std::string)> update = [](std::string file) {
    return ui::Message(AppMsg::UpdateMods, std::move(file));
  };
  std::function<ui::Message(std::uint8_t)> select_tab = [](std::uint8_t tab) {
    return ui::Message(AppMsg::SetBrowseMode, tab);
  };
  std::function<ui::Message(std::string, bool)> toggle = [](std::string file, bool on) {
    return ui::Message(AppMsg::ToggleContent, KeyFlag{std::move(file), on});
  };
  std::function<ui::Message(std::string)> remove = [](std::string file) {
    return ui::Message(AppMsg::TrashContentFile, std::move(file));
  };
};

// ---- Text rules

// The width the one-row toolbar needs, from character counts of its translated labels.
float toolbar_needed_width(std::size_t deleted_count);
// "removed today", "removed yesterday", "removed {n} days ago".
std::string removed_age_text(std::int64_t now_ms, std::uint64_t deleted_at);
// The kind label, or "{kind} from {world}" for a world's data pack.
std::string deleted_kind_text(std::string_view kind, std::string_view folder);
// `text`, then the held-count sentence when `held` is above 0.
std::string held_versions_text(std::string text, std::size_t held);

enum class StripButton : std::uint8_t { None, CheckForUpdates, CheckAgain, TryAgain, UpdateAll, Updates, HeldUpdates };
struct UpdateStrip {
  std::string text;
  StripButton button = StripButton::None;
  std::size_t all = 0;  // the count on "Updates · {n}"
};
// The strip of kinds 0 to 2; none for data packs.
std::optional<UpdateStrip> update_strip(const ProfilePageState& page);

// A row's second line and the offer the row may update to.
struct RowLine {
  std::string text;
  const UpdateChoice* offer = nullptr;
};
RowLine row_second_line(const ContentItem& item, const UpdateChoice* first_offer);

// The options a focused drop-down moves to at `current` of `count`: activation cycles to the
// next (the first after the last); the arrows step and stop at either end.
struct DropDownSteps {
  std::size_t activate = 0;
  std::size_t previous = 0;
  std::size_t next = 0;
  friend bool operator==(const DropDownSteps&, const DropDownSteps&) = default;
};
DropDownSteps drop_down_steps(std::size_t current, std::size_t count);

// The entrance progress of row `index`, `seconds` after the list switched: 1 once shown.
float row_entrance_progress(float seconds, std::size_t index);

// ---- Views

struct ContentRowInput {
  const ContentItem& entry;
  std::string detail;
  const InstalledMessages& messages;
  const ProfilePageState& page;
  const UpdateChoice* update = nullptr;
  bool selected = false;
};
ui::Element view_content_row(const ContentRowInput& input);

ui::Element view_content_list_bar(const ProfilePageState& page, std::span<const ContentItem* const> shown,
                                  const InstalledMessages& messages, ui::Element mode_switch, float available_width);

ui::Element view_recently_deleted(const ProfilePageState& page, const InstalledMessages& messages,
                                  ui::Element mode_switch, std::int64_t now_ms);

// The whole tab. `now` drives the rows' entrance; `now_ms` the ages of deleted items.
ui::Element view_installed_tab(const ProfilePageState& page, const InstalledMessages& messages,
                               ui::Element mode_switch, float width, Clock::Instant now, std::int64_t now_ms);

}  // namespace tarvik::app
