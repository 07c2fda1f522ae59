#include "files/folder_listings.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/content_kinds.h"
#include "tarvik/text.h"

namespace tarvik::files {

namespace fs = std::filesystem;

namespace {

std::string text_member(const Json& row, const char* key) {
  if (!row.is_object()) return {};
  auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Sorts rows by precomputed keys, keeping the order of equal keys.
template <class Key>
void stable_sort_by(Json& rows, Key key_of) {
  if (!rows.is_array() || rows.size() < 2) return;
  using K = decltype(key_of(rows[0]));
  std::vector<std::pair<K, std::size_t>> keys;
  keys.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) keys.emplace_back(key_of(rows[i]), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Json sorted = Json::array();
  for (auto& [key, index] : keys) sorted.push_back(std::move(rows[index]));
  rows = std::move(sorted);
}

}  // namespace

Json list_resource_packs(const fs::path& folder) {
  Json rows = Json::array();
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return rows;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = utf8_lossy(it->path().filename().native());
    std::error_code type_ec;
    const fs::file_type type = it->symlink_status(type_ec).type();
    if (type_ec || name.empty() || name.front() == '.') continue;
    bool is_folder = false;
    if (type == fs::file_type::directory) {
      struct ::stat st {};
      if (::stat((it->path() / "pack.mcmeta").c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      is_folder = true;
    } else if (type == fs::file_type::symlink || !ends_with(to_lower_ascii(name), ".zip")) {
      continue;
    }
    rows.push_back(Json{{"file", name}, {"title", strip_suffixes(name, ".zip")}, {"folder", is_folder}});
  }
  return rows;
}

void sort_by_title(Json& rows) {
  stable_sort_by(rows, [](const Json& row) { return lower_case_full(text_member(row, "title")); });
}

void sort_by_type_then_title(Json& rows) {
  stable_sort_by(rows, [](const Json& row) {
    return std::make_pair(text_member(row, "type"), lower_case_full(text_member(row, "title")));
  });
}

std::optional<std::uint64_t> unix_millis_of(const struct ::timespec& time) {
  if (time.tv_sec < 0) return std::nullopt;
  return static_cast<std::uint64_t>(time.tv_sec) * 1000 + static_cast<std::uint64_t>(time.tv_nsec) / 1'000'000;
}

Json list_screenshots(const fs::path& profile_dir) {
  Json records = Json::array();
  const fs::path folder = profile_dir / "screenshots";
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return records;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = utf8_lossy(it->path().filename().native());
    const std::string lower = to_lower_ascii(name);
    struct ::stat st {};
    if (lower.size() < 4 || ::lstat(it->path().c_str(), &st) != 0 || S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode))
      continue;
    if (!ends_with(lower, ".png") && !ends_with(lower, ".jpg") && !(lower.size() >= 5 && ends_with(lower, ".jpeg")))
      continue;
    auto taken = unix_millis_of(st.st_mtim);
    if (!taken) continue;
    records.push_back(Json{{"bytes", static_cast<std::uint64_t>(st.st_size)},
                           {"file", name},
                           {"path", utf8_lossy((folder / it->path().filename()).native())},
                           {"takenAt", *taken}});
  }
  stable_sort_by(records, [](const Json& r) {
    auto taken = r.find("takenAt");
    return ~(taken != r.end() && taken->is_number_unsigned() ? taken->get<std::uint64_t>() : std::uint64_t{0});
  });
  return records;
}

}  // namespace tarvik::files
