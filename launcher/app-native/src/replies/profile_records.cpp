#include "replies/profile_records.h"

#include <charconv>
#include <mutex>

#include "i18n/translation.h"
#include "jobs/app_tasks.h"
#include "replies/lenient.h"
#include "tarvik/base64.h"
#include "tarvik/ui/draw_context.h"
#include "theme/appearance.h"
#include "theme/styles.h"

namespace tarvik::app {

std::optional<ProfileEntry> read_profile_entry(const Json& entry) {
  auto id = read_required_text(entry, "id");
  if (!id) return std::nullopt;
  ProfileEntry p;
  p.id = std::move(*id);
  const Json* name = json_member(entry, "name");
  p.name = name && name->is_string() ? name->get<std::string>() : translated_default("Profile");
  p.game_version = read_text(entry, "version");
  p.loader = read_text(entry, "loader");
  p.mods = read_whole_or(entry, "mods");
  p.play_millis = read_whole_or(entry, "playMillis");
  p.raw = entry;
  return p;
}

std::optional<AccountEntry> read_account_entry(const Json& entry) {
  auto uuid = read_required_text(entry, "uuid");
  if (!uuid) return std::nullopt;
  return AccountEntry{std::move(*uuid), read_text(entry, "name", "Player"), read_text(entry, "type", "microsoft"),
                      read_flag(entry, "active")};
}

RunningProcesses read_running_processes(const Json* processes) {
  RunningProcesses out;
  if (!processes || !processes->is_array()) return out;
  for (const Json& entry : *processes) {
    auto id = read_required_text(entry, "instanceId");
    auto pid = read_whole(entry, "pid");
    if (!id || !pid || *pid > 0xFFFFFFFFull) continue;
    out.insert_or_assign(std::move(*id), static_cast<std::uint32_t>(*pid));
  }
  return out;
}

std::vector<std::pair<std::string, std::uint32_t>> running_game_pids(const RunningProcesses& processes,
                                                                     const std::set<std::string>& running) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  for (const auto& [id, pid] : processes)
    if (running.contains(id)) out.emplace_back(id, pid);
  return out;
}

std::vector<std::string> read_version_ids(const Json& data) {
  std::vector<std::string> out;
  const Json* list = json_list(data, "versions");
  if (!list) return out;
  for (const Json& entry : *list) {
    if (entry.is_string())
      out.push_back(entry.get<std::string>());
    else if (auto id = read_required_text(entry, "id"))
      out.push_back(std::move(*id));
  }
  return out;
}

std::vector<std::string> read_json_strings(const Json* list) { return read_entries(list, json_text_entry); }

std::vector<std::string> read_server_entries(const Json* servers) {
  return read_entries(servers, [](const Json& e) { return read_required_text(e, "address"); });
}

std::vector<std::pair<std::string, std::string>> read_group_move_list(const std::vector<std::string>& selected,
                                                                      const std::vector<ProfileEntry>& profiles) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& id : selected)
    for (const ProfileEntry& p : profiles)
      if (p.id == id) {
        out.emplace_back(id, p.name);
        break;
      }
  return out;
}

std::optional<std::string> read_server_address(const Json& server) {
  std::string host = read_text(server, "host");
  if (host.empty()) return std::nullopt;
  std::optional<std::uint64_t> number = read_whole(server, "port");
  if (!number || *number == 25565) return host;
  return host + ":" + std::to_string(*number);
}

std::optional<ui::Image> read_frame_picture(const Json& reply) {
  const Json* data = reply_data_object(reply);
  if (!data) return std::nullopt;
  const Json* image = json_member(*data, "image");
  if (!image || !image->is_string()) return std::nullopt;
  auto bytes = base64_decode(image->get_ref<const std::string&>());
  if (!bytes) return std::nullopt;
  return ui::Image::from_bytes(std::move(*bytes));
}

std::map<std::string, Json> ui_cloud_links_setting(const Json& settings) {
  std::map<std::string, Json> out;
  const Json* ui = json_member(settings, "ui");
  const Json* text = ui ? json_member(*ui, "cloudLinks") : nullptr;
  if (!text || !text->is_string()) return out;
  auto parsed = parse_json(text->get_ref<const std::string&>());
  if (!parsed || !parsed->is_object()) return out;
  for (auto it = parsed->begin(); it != parsed->end(); ++it) out.emplace(it.key(), it.value());
  return out;
}

std::optional<std::string> cloud_link_of_profile(const Json& settings, std::string_view profile_id) {
  auto links = ui_cloud_links_setting(settings);
  auto it = links.find(std::string(profile_id));
  if (it == links.end() || !it->second.is_string()) return std::nullopt;
  return it->second.get<std::string>();
}

namespace {

// An optional "+" and decimal digits that fit 32 bits.
std::optional<std::uint32_t> version_number_u32(std::string_view part) {
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  if (part.empty()) return std::nullopt;
  for (char c : part)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
  return value;
}

}  // namespace

bool is_recent_game_version(std::string_view version) {
  auto dot = version.find('.');
  auto first = version_number_u32(version.substr(0, dot));
  if (dot == std::string_view::npos) return first && *first >= 26;
  std::string_view rest = version.substr(dot + 1);
  auto second = version_number_u32(rest.substr(0, rest.find('.')));
  if (first && *first == 1) return second && *second >= 20;
  return first && *first >= 26;
}

std::string config_relative_path(std::string_view folder, std::string_view file) {
  if (folder.empty()) return std::string(file);
  return std::string(folder) + "/" + std::string(file);
}

namespace {
struct CompanionWindow {
  std::mutex lock;
  bool open = false;
  ui::WindowId window = 0;
};
CompanionWindow& companion() {
  static CompanionWindow record;
  return record;
}
}  // namespace

void set_companion_window(bool open, ui::WindowId window) {
  std::lock_guard guard(companion().lock);
  companion().open = open;
  companion().window = window;
}

bool is_companion_window(ui::WindowId window) {
  std::lock_guard guard(companion().lock);
  return companion().open && companion().window == window;
}

AppTask start_delayed_focus(std::string widget_id) { return delayed_focus_task(std::move(widget_id)); }

BisectStatus read_bisect_reply(const Json& data) {
  BisectStatus s;
  s.active = read_flag(data, "active");
  const Json* phase = json_member(data, "phase");
  if (phase && phase->is_string()) {
    s.done = *phase == "done";
    s.baseline = *phase == "baseline";
  }
  s.step = read_whole_or(data, "step", 1);
  s.rounds_left = read_whole_or(data, "roundsLeft");
  s.candidates = read_whole_or(data, "candidates");
  if (const Json* off = json_list(data, "off")) s.off_count = off->size();
  if (const Json* culprits = json_list(data, "culprit"))
    for (const Json& c : *culprits)
      s.culprits.push_back(read_text(c, "name", "?") + " (" + read_text(c, "file", "?") + ")");
  s.not_mods = read_flag(data, "notMods");
  s.can_undo = read_flag(data, "canUndo");
  s.can_skip = read_flag(data, "canSkip");
  return s;
}

JavaChoice read_java_choice_reply(const Json& data) {
  JavaChoice c;
  c.required = read_whole_or(data, "required", 21);
  c.mode = read_text(data, "mode", "auto");
  const Json* resolved = json_member(data, "resolved");
  static const Json no_object;
  const Json& r = resolved && resolved->is_object() ? *resolved : no_object;
  const Json* source = json_member(r, "source");
  const Json* path = json_member(r, "path");
  if (source && *source == "download") {
    c.note = format_placeholders(translated_default("Downloads Java {version} on the next start."),
                                 {{"version", c.required}});
  } else if (path && path->is_string()) {
    c.note = format_placeholders(translated_default("Next start uses Java {version} from {folder}"),
                                 {{"version", read_text(r, "version", "?")}, {"folder", path->get<std::string>()}});
  } else if (c.mode == "custom") {
    c.note =
        translated_default("The folder you chose is gone or no longer fits this Minecraft version. Pick another one.");
    c.warning = true;
  }
  c.path = read_text(data, "path");
  return c;
}

ui::ContainerStyle join_backdrop_style() {
  ui::ContainerStyle style;
  if (ui::DrawContext::current().backdrop) return style;
  const float alpha = (high_contrast() ? 0.88f : 0.78f) * ui::DrawContext::current().opacity;
  style.background = ui::Background{ui::Color::rgb8(4, 5, 5, alpha)};
  return style;
}

ui::Element join_dialog_frame(ui::Element content) {
  ui::Element card = ui::container(std::move(content))
                         .padding(24)
                         .max_width(520)
                         .align_x(ui::Alignment::Start)
                         .align_y(ui::Alignment::Start)
                         .style([](const ui::Theme&) { return card_style_raised(); });
  return ui::container(std::move(card))
      .width(ui::Length::fill())
      .height(ui::Length::fill())
      .padding(0)
      .center()
      .style([](const ui::Theme&) { return join_backdrop_style(); });
}

}  // namespace tarvik::app
