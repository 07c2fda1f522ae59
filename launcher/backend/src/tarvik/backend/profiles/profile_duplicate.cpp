#include "tarvik/backend/profiles/profile_duplicate.h"

#include <sys/stat.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "tarvik/backend/documents.h"
#include "tarvik/backend/profiles/instance_file.h"
#include "tarvik/backend/profiles/profile_dir.h"
#include "tarvik/backend/profiles/profile_ids.h"
#include "tarvik/backend/profiles/profile_store.h"
#include "tarvik/backend/profiles/profiles_lock.h"
#include "tarvik/platform/file_ops.h"
#include "tarvik/platform/storage.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr const char* kContentFolders[] = {"mods", "resourcepacks", "shaderpacks", "config"};
constexpr const char* kEmptyFolders[] = {"logs", "saves", "tarvik", "schematics"};

bool is_plain_folder(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct Copier {
  FileOps& ops;
  std::uint64_t total = 0;

  Status copy_file(const fs::path& from, const fs::path& to) {
    TARVIK_TRY(ensure_dir(to.parent_path()));
    auto in = ops.open_read(from);
    if (!in) return fail(document_unreadable());
    struct stat st {};
    if (::fstat(in->get(), &st) != 0) return fail(document_unreadable());
    auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > std::numeric_limits<std::uint64_t>::max() - total) return fail(400, kInvalidProfileSettings);
    total += size;
    if (total > kMaxDuplicateBytes) return fail(413, kProfileTooLargeToDuplicate);
    auto out = ops.create_new(to);
    if (!out) return fail(document_unreadable());
    if (!copy_reader_to_writer(ops, in->get(), out->get())) return fail(document_unreadable());
    return {};
  }

  Status copy_content_folder(const fs::path& source, const fs::path& target) {
    TARVIK_TRY(ensure_dir(target));
    if (!check_storage_target(source, TargetKind::Folder)) return fail(document_unreadable());
    if (!is_plain_folder(source)) return {};
    std::vector<fs::path> entries;
    TARVIK_TRY(list_folder_tree(source, entries));
    for (const auto& entry : entries) {
      fs::path relative = entry.lexically_relative(source);
      if (relative.empty() || *relative.begin() == "..") return fail(500, kProfileFilesUnsafe);
      fs::path to = target / relative;
      if (is_plain_folder(entry)) {
        TARVIK_TRY(ensure_dir(to));
      } else {
        TARVIK_TRY(copy_file(entry, to));
      }
    }
    return {};
  }

  Status copy_icon(const fs::path& from, const fs::path& to) {
    if (!check_storage_target(from, TargetKind::File)) return fail(document_unreadable());
    if (!entry_exists(from)) return {};
    auto in = ops.open_read(from);
    if (!in) return fail(document_unreadable());
    std::string bytes;
    char buffer[8192];
    for (;;) {
      auto n = ops.read_some(in->get(), buffer, sizeof buffer);
      if (!n) return fail(document_unreadable());
      if (*n == 0) break;
      bytes.append(buffer, *n);
      if (bytes.size() > kMaxProfileIconBytes) return fail(400, kInvalidProfileSettings);
    }
    auto out = ops.create_new(to);
    if (!out) return fail(document_unreadable());
    if (!ops.write_all(out->get(), bytes.data(), bytes.size())) return fail(document_unreadable());
    return {};
  }
};

// Everything after the new folder exists; the caller removes the folder when this fails.
Status build_copy(const fs::path& source, const fs::path& target, const std::string& new_id,
                  const std::string& new_name, Json document) {
  Copier copier{default_file_ops()};
  for (const char* folder : kContentFolders) TARVIK_TRY(copier.copy_content_folder(source / folder, target / folder));
  for (const char* folder : kEmptyFolders) TARVIK_TRY(ensure_dir(target / folder));
  TARVIK_TRY(copier.copy_icon(source / "icon.png", target / "icon.png"));
  auto created = now_epoch_millis();
  if (!created) return created.failure();
  document["id"] = new_id;
  document["name"] = new_name;
  document["createdAtEpochMillis"] = *created;
  TARVIK_TRY(write_instance_file(target / "tarvik" / "active-profile.json",
                                 Json{{"name", profile_label(new_name, new_id)}}));
  TARVIK_TRY(write_instance_file(target / "instance.json", document));
  return {};
}

}  // namespace

Result<Json> duplicate_profile(BackendState& state, std::string_view source_id, std::string_view new_name) {
  auto lock = lock_profiles(state);
  if (!lock) return lock.failure();
  auto name = validate_profile_name(new_name);
  if (!name) return name.failure();
  Json document;
  auto source = resolve_profile_dir(state.home, source_id, &document);
  if (!source) return source.failure();
  auto id = new_profile_id();
  if (!id) return id.failure();
  fs::path target = state.home / "instances" / *id;
  TARVIK_TRY(ensure_dir(target));
  auto built = build_copy(*source, target, *id, *name, std::move(document));
  if (!built) {
    // A half-made copy would only be a stray folder without its document: take it away.
    (void)remove_folder_tree(target);
    return built.failure();
  }
  return Json{{"created", *id}};
}

}  // namespace tarvik
