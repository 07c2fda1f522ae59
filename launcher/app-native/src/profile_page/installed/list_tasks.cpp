#include "profile_page/installed/list_tasks.h"

#include <filesystem>
#include <utility>

#include "bridge/bridge.h"
#include "jobs/content_jobs.h"
#include "profile_page/installed/list_order.h"
#include "replies/lenient.h"
#include "text/formatting.h"

namespace tarvik::app {

namespace {

// The list tags the jobs answer with.
constexpr int kBulkDoneTag = 9;
constexpr int kDeletedLoadedTag = 10;
constexpr int kRestoredTag = 14;

Json list_result(int tag, Json value) { return Json{{"list", tag}, {"value", std::move(value)}}; }

std::vector<std::string> texts_of(const Json& inputs, std::string_view key) {
  std::vector<std::string> out;
  if (const Json* list = json_list(inputs, key))
    for (const Json& entry : *list)
      if (entry.is_string()) out.push_back(entry.get<std::string>());
  return out;
}

Json texts_json(const std::vector<std::string>& texts) {
  Json out = Json::array();
  for (const std::string& text : texts) out.push_back(text);
  return out;
}

bool is_status_ok(const Json& reply) {
  const Json* status = json_member(reply, "status");
  return status != nullptr && status->is_number_integer() && *status == 200;
}

}  // namespace

std::vector<std::string> switch_listed_content(Bridge& bridge, std::string_view profile_id,
                                               const std::vector<std::string>& files, bool on, std::uint8_t kind,
                                               const PackErrorText& pack_error) {
  std::vector<std::string> failed;
  const std::string base = "/instances/" + percent_encode(profile_id);
  for (const std::string& file : files) {
    if (kind == 0) {
      const Json reply = bridge.request("POST", base + "/mod-switch", Json{{"file", file}, {"enabled", on}});
      if (!is_status_ok(reply)) failed.push_back(file);
      continue;
    }
    const Json reply = bridge.request(
        "POST", base + "/packs",
        Json{{"type", content_kind_word(kind)}, {"file", file}, {"enabled", on}, {"allowIncompatible", false}});
    if (std::optional<std::string> reason = pack_error ? pack_error(reply) : std::nullopt)
      failed.push_back(file + ": " + *reason);
  }
  return failed;
}

AppTask pack_switch_task(std::string profile_id, std::vector<std::string> files, bool on, std::uint8_t kind) {
  return AppTask::job(kSwitchListedJob,
                      Json{{"id", std::move(profile_id)}, {"files", texts_json(files)}, {"on", on}, {"kind", kind}},
                      AppMsg::ContentRestore);
}

AppTask remove_selected_task(std::string profile_folder, std::vector<std::string> files, std::string kind_name) {
  return AppTask::job(
      kRemoveListedJob,
      Json{{"folder", std::move(profile_folder)}, {"files", texts_json(files)}, {"kind", std::move(kind_name)}},
      AppMsg::ContentRestore);
}

AppTask deleted_list_task(std::string profile_folder) {
  return AppTask::job(kListDeletedJob, Json{{"folder", std::move(profile_folder)}}, AppMsg::ContentRestore);
}

AppTask restore_item_task(std::string profile_folder, std::string id) {
  return AppTask::job(kRestoreDeletedJob, Json{{"folder", std::move(profile_folder)}, {"id", std::move(id)}},
                      AppMsg::ContentRestore);
}

AppTask restore_all_task(std::vector<std::string> ids, std::string profile_folder) {
  return AppTask::job(kRestoreAllDeletedJob, Json{{"folder", std::move(profile_folder)}, {"ids", texts_json(ids)}},
                      AppMsg::ContentRestore);
}

std::optional<ContentListMsg> list_job_message(const Json& result) {
  const Json* tag = json_member(result, "list");
  if (tag == nullptr || !tag->is_number_integer()) return std::nullopt;
  const Json* value = json_member(result, "value");
  const Json v = value != nullptr ? *value : Json(nullptr);
  switch (tag->get<int>()) {
    case kBulkDoneTag: {
      std::vector<std::string> failed;
      if (v.is_array())
        for (const Json& entry : v)
          if (entry.is_string()) failed.push_back(entry.get<std::string>());
      return ContentListMsg(content_list::BulkDone{std::move(failed)});
    }
    case kDeletedLoadedTag: return ContentListMsg(content_list::DeletedLoaded{v});
    case kRestoredTag: return ContentListMsg(content_list::Restored{v});
    default: return std::nullopt;
  }
}

BinOperations profile_bin_operations() {
  return BinOperations{
      [](const std::filesystem::path& folder) { return run_bin_listing(folder); },
      [](Bridge& bridge, const std::filesystem::path& folder, std::string_view kind,
         const std::vector<std::string>& names) { return run_bin_move(bridge, folder, kind, names); },
      [](const std::filesystem::path& folder, std::string_view id) { return run_bin_restore(folder, id); },
      [](const std::filesystem::path& folder, const std::vector<std::string>& ids) {
        return run_bin_restore_many(folder, ids);
      }};
}

void add_installed_list_jobs(JobTable& table, PackErrorText pack_error, BinOperations bin) {
  namespace fs = std::filesystem;
  auto folder = [](const Json& in) { return fs::path(read_text(in, "folder")); };
  // A job step that throws stands as null.
  auto guarded = [](const std::function<Json()>& step) { return run_job_body<Json>(step, nullptr); };
  table.add(kSwitchListedJob,
            JobEntry{[pack_error = std::move(pack_error)](const Json& in, JobContext& context) {
                       const Json* kind = json_member(in, "kind");
                       const auto k = kind != nullptr && kind->is_number_integer() ? kind->get<std::uint8_t>() : 0;
                       return list_result(kBulkDoneTag,
                                          texts_json(switch_listed_content(context.bridge, read_text(in, "id"),
                                                                           texts_of(in, "files"),
                                                                           read_flag(in, "on"), k, pack_error)));
                     },
                     list_result(kBulkDoneTag, Json::array())});
  // A removal that fails as a whole moved nothing that it can vouch for: every file it was
  // given is reported, so the player hears about them instead of seeing them vanish.
  table.add(kRemoveListedJob,
            JobEntry{[folder, guarded, move = bin.move](const Json& in, JobContext& context) {
                       const std::vector<std::string> files = texts_of(in, "files");
                       Json failed =
                           guarded([&] { return move(context.bridge, folder(in), read_text(in, "kind"), files); });
                       if (!failed.is_array()) failed = texts_json(files);
                       return list_result(kBulkDoneTag, std::move(failed));
                     },
                     list_result(kBulkDoneTag, nullptr)});
  table.add(kListDeletedJob, JobEntry{[folder, guarded, listing = bin.listing](const Json& in, JobContext&) {
                                        return list_result(kDeletedLoadedTag,
                                                           guarded([&] { return listing(folder(in)); }));
                                      },
                                      list_result(kDeletedLoadedTag, nullptr)});
  table.add(kRestoreDeletedJob, JobEntry{[folder, guarded, restore = bin.restore](const Json& in, JobContext&) {
                                           return list_result(
                                               kRestoredTag, guarded([&] { return restore(folder(in), read_text(in, "id")); }));
                                         },
                                         list_result(kRestoredTag, nullptr)});
  table.add(kRestoreAllDeletedJob,
            JobEntry{[folder, guarded, restore_many = bin.restore_many](const Json& in, JobContext&) {
                       return list_result(kRestoredTag,
                                          guarded([&] { return restore_many(folder(in), texts_of(in, "ids")); }));
                     },
                     list_result(kRestoredTag, nullptr)});
}

}  // namespace tarvik::app
