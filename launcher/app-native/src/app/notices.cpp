#include "app/notices.h"

#include "i18n/translation.h"
#include "text/formatting.h"
#include "text/status_texts.h"
#include "theme/appearance.h"

namespace tarvik::app {

std::optional<TitledNotice> import_result_notice(std::string_view name, std::string_view loader,
                                                 std::int64_t mods_left) {
  if (mods_left == 0) return std::nullopt;
  std::string title = format_placeholders(
      translate_plural(current_language(), mods_left,
                       "{name} came over without {n} mod|{name} came over without {n} mods"),
      {{"name", name}, {"n", mods_left}});
  std::string loader_word = capitalize_first(loader);
  if (loader_word == "Neoforge") loader_word = "NeoForge";
  std::string body = format_placeholders(
      translate("{loader} mods don't run on Fabric, so they stayed in the other launcher. Its worlds, packs, "
                "shaders, options and servers came over. Look for Fabric versions in Mods."),
      {{"loader", loader_word}});
  return TitledNotice{std::move(title), std::move(body)};
}

void launch_failed_toast(App& app, const std::string& profile_id, std::string reason) {
  if (!app.launch_progress || app.launch_progress->profile_id != profile_id) return;
  LaunchProgress card = std::move(*app.launch_progress);
  app.launch_progress.reset();
  std::string title = format_placeholders(translate("Couldn't start {profile}"), {{"profile", card.profile_name}});
  const std::string shown = title;
  add_toast(app.toasts, ToastKind::Error, NotificationTopic::Other, 20, resolve_pair({0xdf676b, 0xb43339}),
            std::move(title), std::move(reason), std::nullopt, true, 10);
  // A failed start still shows while the friends view keeps other toasts back.
  for (Toast& t : app.toasts.toasts) {
    if (t.title == shown) t.quiet = 0;
  }
}

AppTask start_doctor_repair(App& app, const std::vector<std::string>& fix_ids, bool all) {
  if (!app.doctor) return {};
  app.doctor->busy = true;
  app.doctor->repair_label =
      translate_to_string(all ? "Fixing everything that can be fixed by itself, keeping a restore backup…"
                              : "Applying the repair, keeping a restore backup…");
  Json body{{"diagnosisId", app.doctor->diagnosis_id}, {"fixIds", Json(fix_ids)}, {"all", all}};
  return AppTask::request("POST", "/instances/" + percent_encode(app.doctor->profile_id) + "/doctor/apply",
                          std::move(body), AppMsg::RepairDone);
}

namespace {
std::string_view strip_disabled(std::string_view file) {
  constexpr std::string_view kDisabled = ".disabled";
  while (file.ends_with(kDisabled)) file.remove_suffix(kDisabled.size());
  return file;
}
}  // namespace

std::optional<std::string> mod_name_for_file(const Json& data, const std::vector<ContentItem>& items) {
  auto file = data.is_object() ? json_text(data, "file") : std::nullopt;
  if (!file) return std::nullopt;
  const std::string_view wanted = strip_disabled(*file);
  for (const ContentItem& item : items)
    if (strip_disabled(item.file) == wanted) return item.name;
  return std::nullopt;
}

std::string the_mod_text() { return translate_to_string("The mod"); }
std::string profile_copy_text() { return translate_to_string("Profile copy"); }
std::string joining_event_text(std::string_view event) {
  return format_placeholders(translate("Joining {event}"), {{"event", event}});
}
std::string joining_the_event_text() { return translate_to_string("Joining the event"); }

}  // namespace tarvik::app
