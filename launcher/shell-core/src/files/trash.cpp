#include "files/trash.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "files/content_kinds.h"
#include "files/content_metadata.h"
#include "tarvik/clock.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"
#include "tarvik/unique_fd.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

// Opens the folders below `base` one level at a time, making the missing ones when `create`
// holds. A link or anything but a folder on the way ends the walk with nothing.
UniqueFd open_folder_chain(const fs::path& base, const std::vector<std::string>& parts, bool create) {
  UniqueFd fd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (const auto& part : parts) {
    if (!fd) return {};
    if (create && ::mkdirat(fd.get(), part.c_str(), 0755) != 0 && errno != EEXIST) return {};
    fd = UniqueFd(::openat(fd.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return fd;
}

}  // namespace

bool trash_content_file(const fs::path& profile_dir, std::string_view folder, std::string_view item) {
  const fs::path item_path = profile_dir / std::string(folder) / std::string(item);
  struct ::stat st {};
  if (::lstat(item_path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  // The trash lies inside the profile; a link on the way would carry the item elsewhere.
  UniqueFd trash = open_folder_chain(profile_dir, {"tarvik", "trash"}, true);
  if (!trash) return false;
  const std::string stamp = std::to_string(default_clock().unix_millis());
  const std::string item_name = fs::path(std::string(item)).filename().string();
  for (int n = 0; n < 100; ++n) {
    const std::string entry_name = stamp + "-" + std::to_string(n);
    // Made exclusively, so two moves at the same moment never share an entry.
    if (::mkdirat(trash.get(), entry_name.c_str(), 0755) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    UniqueFd entry(::openat(trash.get(), entry_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    bool written = false;
    if (entry) {
      UniqueFd from(::openat(entry.get(), "from", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
      written = from && ::write(from.get(), folder.data(), folder.size()) == static_cast<ssize_t>(folder.size());
    }
    if (written && ::renameat(AT_FDCWD, item_path.c_str(), entry.get(), item_name.c_str()) == 0) return true;
    if (entry) ::unlinkat(entry.get(), "from", 0);
    ::unlinkat(trash.get(), entry_name.c_str(), AT_REMOVEDIR);
    return false;
  }
  return false;
}

}  // namespace tarvik

namespace tarvik::files {

namespace {

constexpr std::size_t kMaxOriginBytes = 4096;

bool is_folder_itself(const fs::directory_entry& entry) {
  std::error_code ec;
  return entry.symlink_status(ec).type() == fs::file_type::directory && !ec;
}

// "<digits>" with an optional leading "+", within 64 bits.
std::optional<std::uint64_t> parse_entry_time(std::string_view id) {
  std::string_view part = id.substr(0, id.find('-'));
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  if (part.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::string twin_name(const std::string& name) {
  if (ends_with(name, ".disabled")) return strip_suffixes(name, ".disabled");
  return name + ".disabled";
}

bool exists_following_links(const fs::path& path) {
  struct ::stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

fs::path trash_folder(const fs::path& profile_dir) { return profile_dir / "tarvik" / "trash"; }

Json trash_content_of_kind(const fs::path& profile_dir, std::string_view kind, std::string_view name) {
  auto folder = content_kind_folder(kind);
  if (!folder || !is_plain_file_name(name)) return Json{{"ok", false}};
  return Json{{"ok", trash_content_file(profile_dir, *folder, name)}};
}

std::optional<std::string> read_trash_origin(const fs::path& entry_dir) {
  auto fd = open_no_follow(entry_dir / "from", O_RDONLY | O_NONBLOCK);
  if (!fd) return std::nullopt;
  struct ::stat st {};
  if (::fstat(fd->get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  auto bytes = read_up_to(fd->get(), kMaxOriginBytes + 1);
  if (!bytes || bytes->size() > kMaxOriginBytes || !is_valid_utf8(*bytes)) return std::nullopt;
  std::string origin = trim_unicode(*bytes);
  auto parts = split(origin, '/');
  if (parts.size() == 1) {
    auto kind = content_kind_name(parts[0]);
    if (kind && *kind != "datapack") return origin;
    return std::nullopt;
  }
  if (parts.size() == 3 && parts[0] == "saves" && is_plain_file_name(parts[1]) && parts[2] == "datapacks")
    return origin;
  return std::nullopt;
}

std::optional<std::string> find_trashed_item(const fs::path& entry_dir) {
  std::error_code ec;
  fs::directory_iterator it(entry_dir, ec);
  if (ec) return std::nullopt;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = utf8_lossy(it->path().filename().native());
    if (name != "from") return name;
  }
  return std::nullopt;
}

Json restore_from_trash(const fs::path& profile_dir, std::string_view entry_id) {
  const Json refused = Json{{"ok", false}};
  if (!is_plain_file_name(entry_id)) return refused;
  const fs::path entry = trash_folder(profile_dir) / std::string(entry_id);
  auto origin = read_trash_origin(entry);
  auto item = find_trashed_item(entry);
  if (!origin || !item) return refused;
  const fs::path destination = profile_dir / *origin;
  const std::string twin = twin_name(*item);
  if (exists_following_links(destination / *item) || exists_following_links(destination / twin))
    return Json{{"ok", false}, {"error", "taken"}, {"file", *item}};
  UniqueFd target = open_folder_chain(profile_dir, split(*origin, '/'), true);
  if (!target) return refused;
  UniqueFd source(::open(entry.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!source || ::renameat2(source.get(), item->c_str(), target.get(), item->c_str(), RENAME_NOREPLACE) != 0)
    return refused;
  std::error_code ec;
  fs::remove_all(entry, ec);
  return Json{{"ok", true}, {"file", *item}, {"kind", content_kind_name(*origin).value_or("")}};
}

void sort_by_time_field(Json& records) {
  if (!records.is_array() || records.size() < 2) return;
  auto key = [](const Json& r) -> std::uint64_t {
    if (!r.is_object()) return 0;
    auto it = r.find("deletedAt");
    if (it == r.end()) return 0;
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(it->get<std::int64_t>());
    return 0;
  };
  std::stable_sort(records.begin(), records.end(), [&](const Json& a, const Json& b) { return key(a) > key(b); });
}

Json list_trash(const fs::path& profile_dir, std::uint64_t now_millis) {
  const std::uint64_t cutoff = now_millis > kTrashKeepMillis ? now_millis - kTrashKeepMillis : 0;
  Json records = Json::array();
  // Expired entries are removed for good: never in a folder that a link leads to.
  struct ::stat st {};
  for (const fs::path& level : {profile_dir / "tarvik", trash_folder(profile_dir)})
    if (::lstat(level.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return records;
  std::error_code ec;
  fs::directory_iterator it(trash_folder(profile_dir), ec);
  if (ec) return records;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (!is_folder_itself(*it)) continue;
    const std::string id = utf8_lossy(it->path().filename().native());
    auto time = parse_entry_time(id);
    if (!time || *time < cutoff) {
      std::error_code gone;
      fs::remove_all(it->path(), gone);
      continue;
    }
    auto origin = read_trash_origin(it->path());
    auto item = find_trashed_item(it->path());
    if (!origin || !item) continue;
    const std::string base = strip_suffixes(*item, ".disabled");
    Json metadata = Json::object();
    if (ends_with(base, ".jar") || ends_with(base, ".zip")) metadata = read_content_metadata(it->path() / *item);
    auto title = metadata.find("title");
    auto icon = metadata.find("icon");
    records.push_back(Json{
        {"id", id},
        {"file", *item},
        {"title", title != metadata.end() && title->is_string()
                      ? title->get<std::string>()
                      : strip_suffixes(strip_suffixes(base, ".jar"), ".zip")},
        {"kind", content_kind_name(*origin).value_or("")},
        {"folder", *origin},
        {"deletedAt", *time},
        {"icon", icon != metadata.end() && icon->is_string() ? icon->get<std::string>() : std::string()},
    });
  }
  sort_by_time_field(records);
  return records;
}

std::uint64_t count_mod_files(const fs::path& folder) {
  std::uint64_t count = 0;
  FolderEntryNames names(folder);
  while (auto name = names.next()) {
    const std::string base = strip_suffixes(lower_case_full(*name), ".disabled");
    if (base.size() >= 4 && (ends_with(base, ".jar") || ends_with(base, ".zip"))) ++count;
  }
  return count;
}

FolderEntryNames::FolderEntryNames(const fs::path& folder) {
  std::error_code ec;
  it_ = fs::directory_iterator(folder, ec);
  if (ec) it_ = fs::directory_iterator();
}

std::optional<std::string> FolderEntryNames::next() {
  if (it_ == fs::directory_iterator()) return std::nullopt;
  std::string name = utf8_lossy(it_->path().filename().native());
  std::error_code ec;
  it_.increment(ec);
  if (ec) it_ = fs::directory_iterator();
  return name;
}

std::string trim_leading_dots(std::string_view name) {
  std::string text = utf8_lossy(name);
  return text.substr(std::min(text.find_first_not_of('.'), text.size()));
}

}  // namespace tarvik::files
