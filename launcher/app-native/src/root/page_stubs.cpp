// Pages and pieces whose modules are not written yet: each draws nothing. A module that
// draws one of them defines the function in its own file and removes it from here.
#include "root/page_views.h"

#include "i18n/translation.h"
#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::app {

namespace {
ui::Element nothing() { return ui::Space(ui::Length::shrink(), ui::Length::shrink()); }
}  // namespace

ui::Element view_canary_gate(const App&) { return nothing(); }

ui::Element view_settings_page(const App&) { return nothing(); }
ui::Element view_stats_page(const App&) { return nothing(); }
ui::Element view_friends_page(const App&) { return nothing(); }
ui::Element view_modpacks_page(const App&) { return nothing(); }
ui::Element view_import(const App&) { return nothing(); }
ui::Element view_clips(const App&) { return nothing(); }
ui::Element view_news(const App&) { return nothing(); }
ui::Element view_events(const App&) { return nothing(); }
ui::Element view_wardrobe_tabs(const App&, ui::Size) { return nothing(); }
ui::Element view_texture_editor(const App&) { return nothing(); }

std::optional<ui::Element> view_update_notice(const App&) { return std::nullopt; }
ui::Element view_side_panel(const App&) { return nothing(); }
ui::Element root_view_layers(const App&) { return nothing(); }

// Without the friends and groups lists only the fixed names are known.
std::string chat_title(const App&, std::string_view key) {
  if (key == "p:party") return std::string(translate("Party chat"));
  if (key.starts_with("g:")) return std::string(translate("Group chat"));
  return std::string(translate("Chat"));
}

std::optional<ui::Element> view_drop_overlay(const App&) { return std::nullopt; }

}  // namespace tarvik::app
