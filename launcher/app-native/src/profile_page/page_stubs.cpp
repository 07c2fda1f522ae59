// The families the profile page hands messages to that are written elsewhere. Until a
// family exists its entry here answers nothing; the family replaces its entry.
#include "i18n/translation.h"
#include "profile_page/page_handlers.h"
#include "profile_page/profile_view.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"
#include "widgets/buttons.h"

namespace tarvik::app {

AppTask screenshots_handle(App&, const ScreenshotsMsg&) { return {}; }
AppTask worlds_and_datapacks_handle(App&, const WorldsMsg&) { return {}; }
AppTask config_file_handle(App&, const ConfigFilesMsg&) { return {}; }
AppTask pack_update_flow(App&, const PackUpdateMsg&) { return {}; }
AppTask content_install_handle(ProfilePageState&, const Message&, const InstallContext&) { return {}; }
AppTask fetch_profile_settings(App&, const std::string&, std::uint64_t) { return {}; }

// One element for each view the page places until its module draws it.
namespace {
ui::Element placeholder() { return ui::Space(ui::Length::fill(), ui::Length::fixed(1)); }
}  // namespace

ui::Element view_profile_browser(const App&, const ProfilePageState&, ui::Element browse_switch) {
  return browse_switch;
}
ui::Element view_profile_worlds(const App&, const ProfilePageState&) { return placeholder(); }
ui::Element view_profile_data_packs(const App&, const ProfilePageState&) { return placeholder(); }
ui::Element view_profile_screenshots(const App&, const ProfilePageState&) { return placeholder(); }
ui::Element view_profile_files(const App&, const ProfilePageState&) { return placeholder(); }
std::optional<ui::Element> view_profile_settings(const App&, const ProfilePageState&) { return placeholder(); }
std::optional<ui::Element> view_profile_logs(const App&, const ProfilePageState&) { return std::nullopt; }
std::optional<ui::Element> view_pack_panel(const App&, const ProfilePageState&) { return std::nullopt; }
std::optional<ui::Element> view_bad_mod_banner(const App&, const ProfilePageState&) { return std::nullopt; }

}  // namespace tarvik::app
