#include "tarvik/backend/content/jar_metadata.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <zip.h>

#include <memory>

#include "tarvik/backend/version_predicates.h"
#include "tarvik/platform/storage.h"

namespace tarvik::content {

namespace fs = std::filesystem;

namespace {

BackendError invalid() { return backend_error(422, kJarInvalid); }
BackendError unreadable() { return backend_error(500, kDocumentUnreadable); }

struct ZipDiscard {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileClose>;

// Opens an archive on a descriptor; the archive owns the descriptor from then on.
ZipPtr open_zip_fd(UniqueFd fd) {
  int err = 0;
  zip_t* z = zip_fdopen(fd.get(), ZIP_RDONLY, &err);
  if (!z) return nullptr;  // the descriptor stays ours and closes here
  fd.release();
  return ZipPtr(z);
}

ZipPtr open_zip_bytes(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!src) {
    zip_error_fini(&error);
    return nullptr;
  }
  zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (!z) {
    zip_source_free(src);
    return nullptr;
  }
  return ZipPtr(z);
}

struct Entry {
  ZipFilePtr file;
  std::uint64_t declared = 0;
};

// The entry of exactly this name; nothing when absent or not openable.
std::optional<Entry> open_entry(zip_t* z, std::string_view name) {
  std::string n(name);
  zip_int64_t index = zip_name_locate(z, n.c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) return std::nullopt;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(z, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    return std::nullopt;
  zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(index), 0);
  if (!f) return std::nullopt;
  return Entry{ZipFilePtr(f), st.size};
}

// Reads at most `limit` bytes of an entry; nothing on a read or decompression failure.
std::optional<std::string> read_entry(zip_file_t* f, std::uint64_t limit) {
  std::string out;
  char buf[65536];
  while (out.size() < limit) {
    std::uint64_t want = std::min<std::uint64_t>(sizeof buf, limit - out.size());
    zip_int64_t n = zip_fread(f, buf, want);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

Result<std::vector<ModJarRecord>> read_archive(zip_t* z, std::string_view file_name, bool enabled, unsigned depth,
                                               std::uint64_t& budget) {
  auto entry = open_entry(z, "fabric.mod.json");
  if (!entry || entry->declared > kMaxModJsonBytes) return fail(invalid());
  auto bytes = read_entry(entry->file.get(), kMaxModJsonBytes + 1);
  if (!bytes) return fail(unreadable());
  if (bytes->size() > kMaxModJsonBytes) return fail(invalid());
  entry.reset();
  auto root = parse_json(*bytes);
  if (!root || !root->is_object()) return fail(invalid());
  auto id = root->find("id");
  if (id == root->end() || !id->is_string()) return fail(invalid());

  std::vector<ModJarRecord> records;
  records.push_back(ModJarRecord{std::string(file_name), *root, enabled});
  auto jars = root->find("jars");
  if (jars == root->end() || !jars->is_array()) return records;
  if (jars->size() > kMaxNestedJars) return fail(invalid());
  for (const Json& element : *jars) {
    if (!element.is_object()) return fail(invalid());
    auto file = element.find("file");
    if (file == element.end() || !file->is_string()) return fail(invalid());
    auto nested = open_entry(z, file->get<std::string>());
    if (!nested) return fail(invalid());
    std::uint64_t n = nested->declared;
    if (n > kMaxNestedJarBytes || n > budget) return fail(invalid());
    budget -= n;
    auto data = read_entry(nested->file.get(), n + 1);
    if (!data) return fail(unreadable());
    if (data->size() != n) return fail(invalid());
    nested.reset();
    auto inner = read_nested_jar_records(*data, file_name, enabled, depth + 1, budget);
    if (!inner) return inner.failure();
    for (auto& r : *inner) records.push_back(std::move(r));
  }
  return records;
}

}  // namespace

Result<std::vector<ModJarRecord>> read_mod_jar_records(UniqueFd fd, std::string_view file_name, bool enabled,
                                                       std::uint64_t& budget) {
  ZipPtr z = open_zip_fd(std::move(fd));
  if (!z) return fail(invalid());
  return read_archive(z.get(), file_name, enabled, 0, budget);
}

Result<std::vector<ModJarRecord>> read_nested_jar_records(std::string_view bytes, std::string_view file_name,
                                                          bool enabled, unsigned depth, std::uint64_t& budget) {
  if (depth > kMaxNestingDepth) return fail(invalid());
  ZipPtr z = open_zip_bytes(bytes);
  if (!z) return fail(invalid());
  return read_archive(z.get(), file_name, enabled, depth, budget);
}

bool has_unmet_dependencies(const Json& depends, const std::vector<ModJarRecord>& records) {
  if (!depends.is_object()) return false;
  for (const auto& [key, predicate] : depends.items()) {
    if (key == "java" || key == "minecraft" || key == "mixinextras" || key == "fabricloader") continue;
    bool satisfied = false;
    for (const auto& record : records) {
      if (!record.enabled || !record.metadata.is_object()) continue;
      const Json& m = record.metadata;
      bool offers = m.contains("id") && m["id"].is_string() && m["id"].get<std::string>() == key;
      if (!offers && m.contains("provides") && m["provides"].is_array()) {
        for (const Json& p : m["provides"])
          if (p.is_string() && p.get<std::string>() == key) offers = true;
      }
      if (!offers) continue;
      std::string version = m.contains("version") && m["version"].is_string() ? m["version"].get<std::string>() : "*";
      if (version_predicate_matches(predicate, version)) {
        satisfied = true;
        break;
      }
    }
    if (!satisfied) return true;
  }
  return false;
}

Result<std::optional<std::string>> read_fabric_mod_id(const fs::path& jar) {
  if (!check_storage_target(jar, TargetKind::File)) return fail(unreadable());
  auto fd = open_no_follow(jar, O_RDONLY | O_CLOEXEC);
  if (!fd) return fail(unreadable());
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(unreadable());
  ZipPtr z = open_zip_fd(std::move(fd).value());
  if (!z) return std::optional<std::string>();
  auto entry = open_entry(z.get(), "fabric.mod.json");
  if (!entry || entry->declared > kMaxModJsonBytes) return std::optional<std::string>();
  auto bytes = read_entry(entry->file.get(), kMaxModJsonBytes + 1);
  if (!bytes) return fail(unreadable());
  if (bytes->size() > kMaxModJsonBytes) return std::optional<std::string>();
  std::string_view text = *bytes;
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  auto root = parse_json(text);
  if (!root || !root->is_object()) return std::optional<std::string>();
  return json_text(*root, "id");
}

}  // namespace tarvik::content
