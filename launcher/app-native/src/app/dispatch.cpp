// The one dispatch table: every tag of the catalogue names exactly one handler. The table
// is built at compile time, and a tag that is missing or named twice stops the build.
#include <array>

#include "app/handlers.h"
#include "backdrop/home_picture.h"
#include "library/library_handler.h"
#include "profile_page/page_handlers.h"

namespace tarvik::app {
namespace {

struct Entry {
  AppMsg tag;
  Handler handler;
};

constexpr Entry kHandled[] = {
    {AppMsg::Noop, &handle_nothing},
    {AppMsg::Ignore, &handle_nothing},
    {AppMsg::Idle, &handle_nothing},
    {AppMsg::SettingsLoaded, &handle_settings_loaded},
    {AppMsg::SetUiSetting, &handle_set_ui_setting},
    {AppMsg::BackgroundPicked, &handle_background_picked},
    {AppMsg::SetLightTheme, &handle_set_light_theme},
    {AppMsg::SetDarkTheme, &handle_set_dark_theme},
    {AppMsg::SetTextSize, &handle_set_text_size},
    {AppMsg::SetSetting, &handle_set_setting},
    {AppMsg::PreviewAccent, &handle_preview_accent},
    {AppMsg::InstancesLoaded, &handle_instances_loaded},
    {AppMsg::RunningLoaded, &handle_running_loaded},
    {AppMsg::PlayOrStop, &handle_play_or_stop},
    {AppMsg::TourPlayFirstProfile, &handle_tour_play_first_profile},
    {AppMsg::LaunchReply, &handle_launch_reply},
    {AppMsg::StopReply, &handle_stop_reply},
    {AppMsg::SessionEvent, &handle_session_event},
    {AppMsg::StopGame, &handle_stop_game},
    {AppMsg::ToastTick, &handle_toast_tick},
    {AppMsg::CloseToast, &handle_close_toast},
    {AppMsg::ToastHovered, &handle_toast_hovered},
    {AppMsg::ToggleNotifications, &handle_toggle_notifications},
    {AppMsg::Notifications, &handle_notifications},
    {AppMsg::ClearNotifications, &handle_clear_notifications},
    {AppMsg::Navigate, &handle_navigate},
    {AppMsg::WindowOpened, &handle_window_opened},
    {AppMsg::OpenFeedback, &handle_dialog_flag},
    {AppMsg::OpenAvatarPicker, &handle_dialog_flag},
    {AppMsg::PictureLoaded, &handle_picture_loaded},
    {AppMsg::AccountsLoaded, &handle_accounts_loaded},
    {AppMsg::SignIn, &handle_sign_in},
    {AppMsg::SignInLater, &handle_sign_in_later},
    {AppMsg::SetSignedOutPreview, &handle_set_signed_out_preview},
    {AppMsg::SignInStarted, &handle_sign_in_started},
    {AppMsg::SignInCallback, &handle_sign_in_callback},
    {AppMsg::SignInFinished, &handle_sign_in_finished},
    {AppMsg::PollSignIn, &handle_poll_sign_in},
    {AppMsg::SignInState, &handle_sign_in_state},
    {AppMsg::OpenOfflineName, &handle_open_offline_name},
    {AppMsg::OfflineNameChanged, &handle_offline_name_changed},
    {AppMsg::AddOfflineAccount, &handle_add_offline_account},
    {AppMsg::OfflineAccountAdded, &handle_offline_account_added},
    {AppMsg::SelectAccount, &handle_select_account},
    {AppMsg::RemoveAccount, &handle_remove_account},
    {AppMsg::EscapePressed, &handle_escape_pressed},
    {AppMsg::Back, &handle_back},
    {AppMsg::Forward, &handle_forward},
    {AppMsg::DragWindow, &handle_drag_window},
    {AppMsg::MinimizeWindow, &handle_minimize_window},
    {AppMsg::ToggleMaximize, &handle_toggle_maximize},
    {AppMsg::DragResizeWindow, &handle_drag_resize_window},
    {AppMsg::FocusMainWindow, &handle_focus_main_window},
    {AppMsg::WindowResized, &handle_window_resized},
    {AppMsg::AnyWindowResized, &handle_any_window_resized},
    {AppMsg::CloseRequested, &handle_close_requested},
    {AppMsg::SetCompanionWindow, &handle_set_companion_window},
    {AppMsg::SetKeepOnTop, &handle_set_keep_on_top},
    {AppMsg::FocusStep, &handle_focus_step},
    {AppMsg::ToggleAccountMenu, &handle_toggle_account_menu},
    {AppMsg::MenuNavigate, &handle_menu_navigate},
    {AppMsg::MenuOpenSettings, &handle_menu_open_settings},
    {AppMsg::OpenDataFolder, &handle_open_data_folder},
    {AppMsg::SignOutPressed, &handle_sign_out_pressed},
    {AppMsg::ForwardedArgs, &handle_forwarded_args},
    {AppMsg::CloseMainWindow, &handle_close_main_window},
    {AppMsg::SettingsSaved, &handle_settings_saved},
    {AppMsg::RequestRunning, &handle_request_running},
    {AppMsg::BackOnline, &handle_back_online},
    {AppMsg::DamagedFilesFound, &handle_damaged_files_found},
    {AppMsg::ToggleFinder, &handle_toggle_finder},
    {AppMsg::FinderQueryChanged, &handle_finder_query_changed},
    {AppMsg::TypeFinderQuery, &handle_type_finder_query},
    {AppMsg::FinderMove, &handle_finder_move},
    {AppMsg::FinderChoose, &handle_finder_choose},
    {AppMsg::GuideStep, &handle_guide_step},
    {AppMsg::StartGuide, &handle_start_guide},
    {AppMsg::SelectProfile, &handle_select_profile},
    {AppMsg::MarkSelection, &handle_mark_selection},
    {AppMsg::ExpandHomeVersions, &handle_expand_home_versions},
    {AppMsg::SetSignInStep, &handle_set_sign_in_step},
    {AppMsg::OpenSettingsSection, &handle_open_settings_section},
    {AppMsg::SystemThemeChanged, &handle_system_theme_changed},
    {AppMsg::Library, &handle_library},
    {AppMsg::LibrarySearchChanged, &handle_library_search_changed},
    {AppMsg::SetLibrarySort, &handle_set_library_sort},
    {AppMsg::GroupClosed, &handle_group_closed},
    {AppMsg::OpenProfile, &handle_open_profile},
    {AppMsg::ProfilePathLoaded, &handle_profile_path_loaded},
    {AppMsg::PacksLoaded, &handle_packs_loaded},
    {AppMsg::SelectContentFilter, &handle_select_content_filter},
    {AppMsg::SetBrowseMode, &handle_set_browse_mode},
    {AppMsg::InstallContent, &handle_install_content},
    {AppMsg::ContentRestore, &handle_content_restore},
    {AppMsg::ToggleContent, &handle_toggle_content},
    {AppMsg::TrashContentFile, &handle_trash_content_file},
    {AppMsg::ContentFileChanged, &handle_content_file_changed},
    {AppMsg::PackToggled, &handle_pack_toggled},
    {AppMsg::ModToggled, &handle_mod_toggled},
    {AppMsg::OpenProfilePageFolder, &handle_open_profile_page_folder},
    {AppMsg::RefreshProfile, &handle_refresh_profile},
    {AppMsg::OpenMods, &handle_open_mods},
    {AppMsg::OpenProfileTab, &handle_open_profile_tab},
    {AppMsg::OpenSelectedProfile, &handle_open_selected_profile},
    {AppMsg::ShowProfileTab, &handle_show_profile_tab},
    {AppMsg::ProfileWorldsLoaded, &handle_profile_worlds_loaded},
    {AppMsg::SetProfileGroup, &handle_set_profile_group},
    {AppMsg::OpenProfileFolder, &handle_open_profile_folder},
    {AppMsg::BackUpWorld, &handle_back_up_world},
    {AppMsg::DeleteWorld, &handle_delete_world},
    {AppMsg::WorldActionDone, &handle_world_action_done},
    {AppMsg::JavaChecked, &handle_java_checked},
    {AppMsg::SetJavaMode, &handle_set_java_mode},
    {AppMsg::JavaPathChanged, &handle_java_path_changed},
    {AppMsg::SaveJavaPath, &handle_save_java_path},
    {AppMsg::MakeShortcut, &handle_make_shortcut},
    {AppMsg::ShortcutMade, &handle_shortcut_made},
    {AppMsg::VersionsLoaded, &handle_versions_loaded},
    {AppMsg::OpenNewProfileDialog, &handle_open_new_profile},
    {AppMsg::NewProfileNameChanged, &handle_new_profile_name},
    {AppMsg::NewProfileVersionPicked, &handle_new_profile_version},
    {AppMsg::CloseNewProfileDialog, &handle_close_new_profile},
    {AppMsg::CreateProfile, &handle_create_profile},
    {AppMsg::ProfileCreated, &handle_profile_created},
    {AppMsg::CreateVersionProfile, &handle_create_version_profile},
    {AppMsg::VersionProfileCreated, &handle_version_profile_created},
    {AppMsg::SetProfileMenu, &handle_set_profile_menu},
    {AppMsg::RevealProfileFolder, &handle_reveal_profile_folder},
    {AppMsg::ProfileFolderPath, &handle_profile_folder_path},
    {AppMsg::DuplicateProfile, &handle_duplicate_profile},
    {AppMsg::ProfileDuplicated, &handle_profile_duplicated},
    {AppMsg::ShareProfileCode, &handle_share_profile_code},
    {AppMsg::EditProfile, &handle_edit_profile},
    {AppMsg::OpenDeleteDialog, &handle_open_delete_dialog},
    {AppMsg::CloseDeleteDialog, &handle_close_delete_dialog},
    {AppMsg::DeleteProfile, &handle_delete_profile},
    {AppMsg::ProfileDeleted, &handle_profile_deleted},
    {AppMsg::StartNewProfile, &handle_start_new_profile},
};

// ---- Messages whose handlers come with later work --------------------------------------
// Until a family's handlers are written, its tags run the empty handler. Writing one means
// moving its tag from this list into kHandled above.
constexpr AppMsg kNotYetHandled[] = {
    AppMsg::Clips, AppMsg::Wardrobe, AppMsg::SocialNotice, AppMsg::Social,
    AppMsg::LoadBackgroundPicture, AppMsg::BackgroundPictureLoaded,
    AppMsg::FrameTick, AppMsg::PointerMoved, AppMsg::ProcessesChanged, AppMsg::PreviewSkyHour,
    AppMsg::SetDemoPlaying, AppMsg::MarkFriendOnline,
    AppMsg::DismissCrashDialog,
    AppMsg::ServerPopup, AppMsg::WindowCreated,
    AppMsg::CycleTextSize, AppMsg::FillDemoFriends,
    AppMsg::TourCaptureFrame,
    AppMsg::CrashReportEvent, AppMsg::AnswerCrashReport, AppMsg::Storage, AppMsg::SettingsSearchChanged, AppMsg::WearTheme, AppMsg::ThemeNameEdited,
    AppMsg::SaveTheme, AppMsg::DeleteTheme, AppMsg::CopyThemeCode, AppMsg::ExportThemeFile,
    AppMsg::ThemeFileSaved, AppMsg::OpenThemeFile, AppMsg::ThemeFileOpened, AppMsg::ThemeCodeChanged,
    AppMsg::ImportThemeCode, AppMsg::FinderOpenSetting, AppMsg::FinderOpenProfile,
    AppMsg::RevealWidget, AppMsg::FeedbackKindPicked, AppMsg::FeedbackTextEdited,
    AppMsg::FeedbackOptionToggled, AppMsg::SendFeedback, AppMsg::FeedbackSent,
    AppMsg::Logs,
    AppMsg::OpenChat, AppMsg::ModpackAdd,
    AppMsg::TextureEditor, AppMsg::Share, AppMsg::Voice, AppMsg::ToggleFriendsPanel, AppMsg::ShareProfile,
    AppMsg::Cloud, AppMsg::SetProfileCloudLink, AppMsg::ShareCloudProfile, AppMsg::ChangelogLoaded,
    AppMsg::ChangelogCleared, AppMsg::TesterCheckDone, AppMsg::TesterCheckDue, AppMsg::TesterSignIn,
    AppMsg::ProfileSettings, AppMsg::OpenSharedFolder,
    AppMsg::ServersLoaded, AppMsg::KeyedReplyLoaded, AppMsg::JoinServer, AppMsg::ShowWorlds,
    AppMsg::WorldsLoaded, AppMsg::OpenWorld, AppMsg::OpenWorldFromProfilePage,
    AppMsg::FairPlayLoaded, AppMsg::ShieldLoaded,
    AppMsg::Hub, AppMsg::DismissNotice, AppMsg::LauncherUpdateEvent, AppMsg::UpdateAction,
    AppMsg::DamagedInstallNotice, AppMsg::CanaryAccess, AppMsg::GetOtherChannel, AppMsg::OtherLauncherState,
    AppMsg::HardwareLoaded, AppMsg::FoldersLoaded,
    AppMsg::PlaytimeLoaded, AppMsg::LoadPlaytime,
    AppMsg::BisectReply, AppMsg::StartBisect, AppMsg::BisectAnswer, AppMsg::StopBisect, AppMsg::BisectAction,
    AppMsg::CheckProfile, AppMsg::ProfileChecked,
    AppMsg::CrashHelpLoaded, AppMsg::ApplyDoctorFix, AppMsg::StartRepair, AppMsg::RepairDone,
    AppMsg::CheckAgain, AppMsg::PlayAnyway, AppMsg::PlayAnywayReply, AppMsg::CloseDoctor,
    AppMsg::SetupVersionsWarm, AppMsg::SetupPickVersion, AppMsg::PollVersionWarm, AppMsg::SetupVersionsLoaded,
    AppMsg::SetupDownloadVersions, AppMsg::SetupDownloadDone, AppMsg::SetupApplyChoices,
    AppMsg::SetupStepChanged, AppMsg::SetupPickGraphics, AppMsg::SetupOptionToggled,
    AppMsg::SetupImportScanned, AppMsg::SetupFinishToImport, AppMsg::SetupFinishToPlay, AppMsg::SetupDone,
    AppMsg::FirstProfileMade, AppMsg::OpenImport, AppMsg::ImportScanned, AppMsg::Import,
    AppMsg::ImportItemToggled, AppMsg::ImportItemRenamed, AppMsg::ImportOptionToggled,
    AppMsg::ImportPickFolder, AppMsg::ImportFolderPicked, AppMsg::StartImport, AppMsg::ImportNext,
    AppMsg::ImportDone, AppMsg::CloseImport, AppMsg::RunSetupAgain, AppMsg::SetupContinue,
    AppMsg::SetupDoneShowNotes, AppMsg::TourDemoFriendToasts, AppMsg::StatusToast,
    AppMsg::FilesDropped,
    AppMsg::OpenNewsPost,
    AppMsg::TourStep,
    AppMsg::TourShoot, AppMsg::TourScene, AppMsg::TourFrameCaptured, AppMsg::TourStartFrames,
    AppMsg::TourDemoGroup, AppMsg::TourDemoDeleteDialog, AppMsg::TourOpenFirstProfile,
    AppMsg::TourCheckFirstProfile, AppMsg::TourProfileSettings, AppMsg::TourDemoInstallShader,
    AppMsg::TourCheckModrinth, AppMsg::TourBreakProfile, AppMsg::TourProfileBroken,
    AppMsg::TourDemoToasts, AppMsg::EmoteWheel, AppMsg::SkipSetup, AppMsg::NetworkStateChanged,
    AppMsg::TourDemoLaunchFailure, AppMsg::ApplyWindowScale, AppMsg::SetMarkedIndex, AppMsg::ScrollStats,
    AppMsg::TourDemoServers, AppMsg::ScrollTo, AppMsg::TourDemoEvents, AppMsg::TourDemoBisect,
    AppMsg::TourSocialText, AppMsg::Party, AppMsg::TourIdleCheck, AppMsg::TourLook, AppMsg::TourServerPopup,
    AppMsg::TourGroupClosed, AppMsg::TourDemoGroups, AppMsg::TourSelectProfiles, AppMsg::TourDemoNestedGroups,
    AppMsg::TourLibraryAction, AppMsg::TourSetupWarm, AppMsg::TourRestoreText, AppMsg::LoadChangelog,
    AppMsg::TourDemoUpdatesSection,
    AppMsg::TourDemoCrashDialog,
    AppMsg::TourOpenProfileMenu, AppMsg::TourWearTheme, AppMsg::TourThemeName,
    AppMsg::TourThemeCode, AppMsg::TourDemoImport, AppMsg::LauncherUpdateStatus, AppMsg::SaveAvatar, AppMsg::PickAvatarFile, AppMsg::AvatarSaved,
    AppMsg::NewProfileFromHome, AppMsg::LoadProfileDetails,
    AppMsg::ModUpdatesLoaded, AppMsg::UpdateMods, AppMsg::ModsUpdated, AppMsg::UpdateAll,
};
// ----------------------------------------------------------------------------------------

consteval std::array<Handler, kAppMessageCount> make_table() {
  std::array<Handler, kAppMessageCount> table{};
  for (const Entry& e : kHandled) {
    auto& slot = table[static_cast<std::uint32_t>(e.tag)];
    if (slot != nullptr) throw "a tag is handled twice";
    slot = e.handler;
  }
  for (AppMsg tag : kNotYetHandled) {
    auto& slot = table[static_cast<std::uint32_t>(tag)];
    if (slot != nullptr) throw "a tag is handled twice";
    slot = &handle_nothing;
  }
  for (Handler h : table)
    if (h == nullptr) throw "a tag has no handler";
  return table;
}

constexpr std::array<Handler, kAppMessageCount> kTable = make_table();

}  // namespace

AppTask handle_nothing(App&, const Message&) { return {}; }

bool handler_comes_later(AppMsg tag) {
  for (AppMsg t : kNotYetHandled)
    if (t == tag) return true;
  return false;
}

AppTask App::handle(Message message) {
  auto tag = message.tag_as<AppMsg>();
  if (!tag || static_cast<std::uint32_t>(*tag) >= kTable.size()) return {};
  return kTable[static_cast<std::uint32_t>(*tag)](*this, message);
}

}  // namespace tarvik::app
