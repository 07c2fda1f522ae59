#include "replies/content_records.h"

#include <sys/stat.h>

#include "i18n/translation.h"
#include "replies/lenient.h"
#include "replies/pictures.h"
#include "tarvik/text.h"

namespace tarvik::app {

namespace {

std::optional<ui::Image> read_icon(const Json& entry) {
  const Json* icon = json_member(entry, "icon");
  if (!icon || !icon->is_string()) return std::nullopt;
  return decode_png_data_url(icon->get_ref<const std::string&>());
}

// The launcher's own client mod: "tarvik" followed by "+", "-" or ".".
bool is_launcher_mod(std::string_view lower) {
  return lower.size() > 6 && lower.starts_with("tarvik") && (lower[6] == '+' || lower[6] == '-' || lower[6] == '.');
}

std::string lower_extension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  return to_lower_unicode(ext);
}

}  // namespace

std::optional<ContentItem> read_content_item(const Json& entry, const DevClientJarTest& is_dev_client_jar) {
  ContentItem item;
  item.file = read_text(entry, "file");
  item.type = read_text(entry, "type");
  if (item.type == "mod") {
    const std::string lower = to_lower_unicode(item.file);
    if (is_launcher_mod(lower) || (is_dev_client_jar && is_dev_client_jar(lower))) return std::nullopt;
  }
  item.enabled = read_flag(entry, "enabled", true);
  item.name = read_text(entry, "title");
  item.mod_id = to_lower_unicode(read_text(entry, "modId"));
  item.version = read_text(entry, "version");
  item.author = read_text(entry, "author");
  item.added = read_whole_or(entry, "added");
  item.icon = read_icon(entry);
  return item;
}

std::vector<ContentItem> read_content_items(const Json* items, const DevClientJarTest& is_dev_client_jar) {
  return read_entries(items, [&](const Json& e) { return read_content_item(e, is_dev_client_jar); });
}

std::optional<DataPackEntry> read_data_pack_entry(const Json& entry) {
  auto file = read_required_text(entry, "file");
  if (!file) return std::nullopt;
  return DataPackEntry{std::move(*file), read_text(entry, "title"), read_flag(entry, "folder")};
}

std::vector<DataPackEntry> read_content_files(const Json* list) { return read_entries(list, read_data_pack_entry); }

std::optional<TrashEntry> read_deleted_item(const Json& entry) {
  auto id = read_required_text(entry, "id");
  auto file = read_required_text(entry, "file");
  if (!id || !file) return std::nullopt;
  return TrashEntry{std::move(*id),           std::move(*file),           read_text(entry, "title"),
                     read_text(entry, "kind"), read_text(entry, "folder"), read_whole_or(entry, "deletedAt"),
                     read_icon(entry)};
}

std::vector<TrashEntry> read_deleted_items(const Json* list) { return read_entries(list, read_deleted_item); }

std::vector<FolderEntry> read_folder_entries(const std::filesystem::path& folder) {
  std::vector<FolderEntry> out;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
    FolderEntry e;
    e.name = utf8_lossy(path.filename().native());
    e.is_dir = S_ISDIR(st.st_mode);
    e.size = e.is_dir ? 0 : static_cast<std::uint64_t>(st.st_size);
    if (st.st_mtim.tv_sec >= 0)
      e.modified = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000 +
                   static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 1'000'000;
    out.push_back(std::move(e));
  }
  return out;
}

std::optional<std::filesystem::path> first_zip_file(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec))
    if (lower_extension(it->path()) == "zip") return it->path();
  return std::nullopt;
}

std::vector<DropNotice> dropped_mrpack_notices(const std::vector<std::filesystem::path>& paths) {
  std::vector<DropNotice> out;
  for (const auto& path : paths) {
    if (lower_extension(path) != "mrpack") continue;
    std::string name = utf8_lossy(path.filename().native());
    while (name.ends_with(".mrpack")) name.resize(name.size() - 7);
    out.push_back(
        {format_placeholders(translated_default("Setting up {name}"), {{"name", name}}),
         translated_default("Its mods are downloading from Modrinth. It shows up in your Library when it's ready.")});
  }
  return out;
}

}  // namespace tarvik::app
