#include "profile_page/installed/list_handler.h"

#include <utility>

#include "i18n/translation.h"
#include "profile_page/installed/list_order.h"
#include "profile_page/installed/list_tasks.h"
#include "replies/content_records.h"
#include "replies/lenient.h"

namespace tarvik::app {

namespace {

namespace cl = content_list;
using list_effect::Refresh;
using ToastEffect = list_effect::Toast;
using list_effect::UpdateFiles;

constexpr std::size_t kSearchLimit = 60;
constexpr std::string_view kTryAgain = "Close Minecraft if it is running and try again.";
constexpr std::string_view kTakenBody = "A file with that name is in the profile now. Remove that one first.";

std::string plural(std::int64_t n, std::string_view source) {
  return format_placeholders(translate_plural(current_language(), n, source), {{"n", n}});
}

std::string with_file(std::string_view source, const std::string& file) {
  return format_placeholders(translate(source), {{"file", file}});
}

std::string joined(const std::vector<std::string>& texts, std::string_view joiner) {
  std::string out;
  for (const std::string& text : texts) {
    if (!out.empty()) out += joiner;
    out += text;
  }
  return out;
}

// The reply's `file` when it is a non-empty text.
std::optional<std::string> reply_file(const Json& reply) {
  const Json* file = json_member(reply, "file");
  if (file == nullptr || !file->is_string() || file->get_ref<const std::string&>().empty()) return std::nullopt;
  return file->get<std::string>();
}

std::vector<ListEffect> restore_effects(const Json& reply) {
  std::vector<ListEffect> effects;
  const Json* ok_member = json_member(reply, "ok");
  const bool ok = ok_member != nullptr && ok_member->is_boolean() && ok_member->get<bool>();
  const std::optional<std::string> file = reply_file(reply);
  const Json* count = json_member(reply, "count");
  if (count != nullptr && count->is_number_integer() && count->get<std::int64_t>() >= 0) {
    const auto n = count->get<std::uint64_t>();
    effects.emplace_back(Refresh{});
    if (n > 0)
      effects.emplace_back(ToastEffect{plural(static_cast<std::int64_t>(n), "{n} file is back|{n} files are back"),
                                 std::string(translate("Everything is where it was before.")), true});
    if (!ok)
      effects.emplace_back(ToastEffect{file ? with_file("{file} couldn't come back", *file)
                                      : std::string(translate("One couldn't come back")),
                                 std::string(translate(kTakenBody)), false});
    return effects;
  }
  if (ok) {
    effects.emplace_back(ToastEffect{file ? with_file("{file} is back", *file) : std::string(translate("It's back")),
                               std::string(translate("It's where it was before, as it was.")), true});
    effects.emplace_back(Refresh{});
    return effects;
  }
  if (read_text(reply, "error") == "taken") {
    effects.emplace_back(ToastEffect{file ? with_file("{file} couldn't come back", *file)
                                    : std::string(translate("It couldn't come back")),
                               std::string(translate(kTakenBody)), false});
    return effects;
  }
  effects.emplace_back(
      ToastEffect{std::string(translate("That couldn't be restored")), std::string(translate(kTryAgain)), false});
  return effects;
}

}  // namespace

AppTask start_deleted_list_task(const ProfilePageState& page) {
  if (!page.folder) return AppTask::none();
  return deleted_list_task(*page.folder);
}

ListOutcome content_list_handle(ProfilePageState& page, const ContentListMsg& msg) {
  ListOutcome out;
  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, cl::SearchChanged>) {
          page.list_search = cut_code_points(m.text, kSearchLimit);
        } else if constexpr (std::is_same_v<M, cl::SetStatusFilter>) {
          page.status_filter = m.value;
        } else if constexpr (std::is_same_v<M, cl::SetSort>) {
          page.list_sort = m.value;
        } else if constexpr (std::is_same_v<M, cl::SelectItem>) {
          if (m.selected)
            page.selection.insert(m.file);
          else
            page.selection.erase(m.file);
        } else if constexpr (std::is_same_v<M, cl::SelectAll>) {
          for (const ContentItem* item : matching_content_entries(page)) {
            if (m.selected)
              page.selection.insert(item->file);
            else
              page.selection.erase(item->file);
          }
        } else if constexpr (std::is_same_v<M, cl::ClearSelection>) {
          page.selection.clear();
        } else if constexpr (std::is_same_v<M, cl::SwitchSelected>) {
          if (!page.folder) return;
          std::vector<std::string> files = selected_visible_files(page);
          page.list_busy = true;
          out.task = pack_switch_task(page.profile_id, std::move(files), m.on, page.content_kind);
        } else if constexpr (std::is_same_v<M, cl::UpdateSelected>) {
          // Held offers count here too: the player picked these files on purpose.
          const OffersByFile offers = offers_by_file(page.mod_updates);
          std::vector<std::string> kept;
          for (std::string& file : selected_visible_files(matching_content_entries(page, offers), page.selection))
            if (offers.offered.contains(file)) kept.push_back(std::move(file));
          if (kept.empty()) return;
          page.selection.clear();
          out.effects.emplace_back(UpdateFiles{std::move(kept)});
        } else if constexpr (std::is_same_v<M, cl::RemoveSelected>) {
          if (!page.folder) return;
          std::vector<std::string> files = selected_visible_files(page);
          page.list_busy = true;
          out.task = remove_selected_task(*page.folder, std::move(files), content_kind_word(page.content_kind));
        } else if constexpr (std::is_same_v<M, cl::BulkDone>) {
          page.list_busy = false;
          page.selection.clear();
          if (!m.failed.empty())
            out.effects.emplace_back(
                ToastEffect{plural(static_cast<std::int64_t>(m.failed.size()), "One couldn't be changed|{n} couldn't be changed"),
                      joined(m.failed, ", ") + " " + std::string(translate(kTryAgain)), false});
          out.effects.emplace_back(Refresh{});
          out.task = start_deleted_list_task(page);
        } else if constexpr (std::is_same_v<M, cl::DeletedLoaded>) {
          page.deleted_items = read_deleted_items(&m.listing);
          if (page.deleted_items.empty()) page.deleted_shown = false;
        } else if constexpr (std::is_same_v<M, cl::ShowDeleted>) {
          page.deleted_shown = m.shown;
          out.task = start_deleted_list_task(page);
        } else if constexpr (std::is_same_v<M, cl::RestoreItem>) {
          if (page.folder) out.task = restore_item_task(*page.folder, m.id);
        } else if constexpr (std::is_same_v<M, cl::RestoreAll>) {
          if (!page.folder) return;
          std::vector<std::string> ids;
          ids.reserve(page.deleted_items.size());
          for (const TrashEntry& entry : page.deleted_items) ids.push_back(entry.id);
          out.task = restore_all_task(std::move(ids), *page.folder);
        } else if constexpr (std::is_same_v<M, cl::Restored>) {
          out.effects = restore_effects(m.reply);
          out.task = start_deleted_list_task(page);
        }
      },
      msg);
  return out;
}

}  // namespace tarvik::app
