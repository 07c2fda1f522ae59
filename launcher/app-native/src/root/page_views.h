#pragma once
// The pages and pieces the root view places but does not draw itself. Each one is built by
// its own module; until a module exists its function here draws nothing (`page_stubs.cpp`).
// Views read `App`; those given `App&` may advance the animation cells they own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "tarvik/ui/widget.h"

namespace tarvik::app {

// Screens that replace the ordinary window.
ui::Element view_welcome_step(const App& app);  // welcome and sign-in step
ui::Element view_canary_gate(const App& app);   // canary tester gate

// Pages of the page switch.
ui::Element view_home_page(const App& app);  // Home page content around the Home body
ui::Element view_library(const App& app);
// The profile page of the open profile (`App::profile_page`), given the space it may take
// (logical pixels).
ui::Element view_profile(const App& app, ui::Size space);
ui::Element view_settings_page(const App& app);
ui::Element view_accounts_page(const App& app);
ui::Element view_stats_page(const App& app);
ui::Element view_friends_page(const App& app);
ui::Element view_modpacks_page(const App& app);
ui::Element view_import(const App& app);
ui::Element view_clips(const App& app);
ui::Element view_news(const App& app);
ui::Element view_events(const App& app);
// The wardrobe, given the size its page area receives at layout.
ui::Element view_wardrobe_tabs(const App& app, ui::Size size);
ui::Element view_texture_editor(const App& app);

// Pieces of the ordinary window.
// The connectivity banner, the launch status card and the cards column below the title
// strip, each only when present, top to bottom. Advances the launch status cache and the
// banner fade.
std::vector<ui::Element> view_banners_and_cards(App& app);
// The update notice card of the toast and notice layer; none when there is no notice.
std::optional<ui::Element> view_update_notice(const App& app);
// The friends side panel's content and status bar (the root view gives it its frame).
ui::Element view_side_panel(const App& app);
// The account menu with its backdrop.
ui::Element view_account_menu(const App& app);
// The main window's top layers, stacked over every floating layer.
ui::Element root_view_layers(const App& app);

// The title of a popped-out chat: "Party chat", the group's name or "Group chat", the
// friend's name or "Chat".
std::string chat_title(const App& app, std::string_view key);

// Modal layers.
// The file drop overlay; none when the drop has nothing to show.
std::optional<ui::Element> view_drop_overlay(const App& app);
// The dialog of a modal kind (1 to 13).
ui::Element view_dialogs(const App& app, std::uint8_t kind);

}  // namespace tarvik::app
