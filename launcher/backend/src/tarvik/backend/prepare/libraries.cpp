#include "tarvik/backend/prepare/libraries.h"

#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <string>

#include "tarvik/backend/game/game_paths.h"
#include "tarvik/backend/game/metadata.h"
#include "tarvik/backend/prepare/zip_archive.h"
#include "tarvik/fd_io.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
    s.replace(pos, from.size(), to);
  return s;
}


// Writes one entry beside its destination and moves it into place.
Status unpack_entry(zip_t* zip, std::uint64_t index, std::uint64_t declared, const fs::path& dest) {
  auto created = create_temp_file_in(dest.parent_path());
  if (!created) return created.failure();
  auto& [fd, tmp] = *created;
  struct Cleanup {
    fs::path path;
    ~Cleanup() {
      if (!path.empty()) ::unlink(path.c_str());
    }
  } cleanup{tmp};

  ZipEntryReader reader(zip_fopen_index(zip, index, 0));
  if (!reader) return fail(prep_unreadable());
  std::uint64_t total = 0;
  char buf[8192];
  const std::uint64_t limit = declared + 1;
  while (total < limit) {
    auto want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, limit - total));
    zip_int64_t n = zip_fread(reader.get(), buf, want);
    if (n < 0) return fail(prep_unreadable());
    if (n == 0) break;
    if (!write_all(fd.get(), buf, static_cast<std::size_t>(n))) return fail(prep_unreadable());
    total += static_cast<std::uint64_t>(n);
  }
  if (total != declared) return fail(prep_invalid());
  fd.reset();
  if (::rename(tmp.c_str(), dest.c_str()) != 0) return fail(prep_invalid());
  cleanup.path.clear();
  return {};
}

}  // namespace

Status unpack_natives_archive(const fs::path& archive, const fs::path& natives_folder) {
  auto fd = open_regular_file(archive);
  if (!fd) return fd.failure();
  auto zip = open_zip_archive(std::move(fd.value()));
  if (!zip) return fail(prep_invalid());
  zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  if (count < 0 || static_cast<std::uint64_t>(count) > kMaxNativesEntries) return fail(prep_invalid());
  std::uint64_t sum = 0;
  for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(count); ++i) {
    auto info = zip_entry_info(zip.get(), i);
    if (!info) return fail(prep_invalid());
    const std::string& name = info->name;
    if (ends_with(name, "/") || ends_with(name, "\\")) continue;
    if (name.size() > 8 && starts_with(name, "META-INF/")) continue;
    if (info->is_symlink || info->size > kMaxNativesEntryBytes) return fail(prep_invalid());
    auto dest = gamedata_subdir(natives_folder, name, false);
    if (!dest) return dest.failure();
    sum += info->size;
    if (sum > kMaxNativesArchiveBytes) return fail(prep_invalid());
    TARVIK_TRY(unpack_entry(zip.get(), i, info->size, *dest));
  }
  return {};
}

Result<std::vector<fs::path>> prepare_libraries(PrepContext& ctx, const RuleFacts& facts, const fs::path& libraries,
                                                const VersionMetadata& metadata, const fs::path& natives_folder) {
  auto member = [](const Json& doc) -> const Json* {
    if (!doc.is_object()) return nullptr;
    auto it = doc.find("libraries");
    return it != doc.end() && it->is_array() ? &*it : nullptr;
  };
  const Json* loader_libs = member(metadata.loader_profile);
  const Json* version_libs = member(metadata.version);
  if (!loader_libs || !version_libs) return fail(prep_invalid());

  std::vector<fs::path> class_path;
  std::vector<fs::path> natives;
  std::vector<GameFileSpec> downloads;
  std::set<std::string> taken;
  std::set<std::string> taken_natives;

  for (const Json* list : {loader_libs, version_libs}) {
    for (const Json& library : *list) {
      auto applies = evaluate_argument_rules(library, facts);
      if (!applies) return applies.failure();
      if (!*applies) continue;
      auto name = find_json_key(library, "name");
      if (!name) return name.failure();
      auto maven = maven_artifact_path(*name);
      if (!maven) return maven.failure();
      const std::string& key = maven->first;

      const Json* downloads_obj = nullptr;
      if (auto d = library.find("downloads"); d != library.end() && d->is_object()) downloads_obj = &*d;
      const Json* artifact = nullptr;
      if (downloads_obj)
        if (auto a = downloads_obj->find("artifact"); a != downloads_obj->end()) artifact = &*a;
      auto natives_it = library.find("natives");
      bool has_natives = natives_it != library.end();

      if (!(has_natives && !artifact) && taken.insert(key).second) {
        auto spec = library_file_spec(ctx, libraries, library, *name, artifact);
        if (!spec) return spec.failure();
        class_path.push_back(spec->path);
        downloads.push_back(std::move(*spec));
      }

      if (has_natives && natives_it->is_object()) {
        auto classifier = json_text(*natives_it, kNativesPlatformKey);
        if (!classifier) continue;
        std::string cls = replace_all(*classifier, "${arch}", "64");
        if (!taken_natives.insert(key + "/" + cls).second) continue;
        const Json* entry = nullptr;
        if (downloads_obj)
          if (auto c = downloads_obj->find("classifiers"); c != downloads_obj->end() && c->is_object())
            if (auto e = c->find(cls); e != c->end()) entry = &*e;
        auto spec = library_file_spec(ctx, libraries, library, std::string(*name) + ":" + cls, entry);
        if (!spec) return spec.failure();
        natives.push_back(spec->path);
        downloads.push_back(std::move(*spec));
      }
    }
  }

  TARVIK_TRY(download_game_file_list(ctx, downloads, LaunchPhase::Libraries));
  for (const auto& archive : natives) TARVIK_TRY(unpack_natives_archive(archive, natives_folder));
  return class_path;
}

}  // namespace tarvik
