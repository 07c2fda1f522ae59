#include "tarvik/backend/prepare/java_runtime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tarvik/backend/game/argument_rules.h"
#include "tarvik/backend/game/game_paths.h"
#include "tarvik/backend/game/java_discovery.h"
#include "tarvik/backend/game/metadata.h"
#include "tarvik/backend/prepare/version_metadata.h"
#include "tarvik/fd_io.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

BackendError unavailable() { return backend_error(503, kJavaUnavailable); }

std::string base_url(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

// Two link targets name the same place when their components agree, whichever separator
// each one uses.
bool same_link_target(std::string a, std::string b) {
  std::replace(a.begin(), a.end(), '\\', '/');
  std::replace(b.begin(), b.end(), '\\', '/');
  return fs::path(a) == fs::path(b);
}

bool path_has_prefix(const fs::path& path, const fs::path& prefix) {
  auto p = path.begin();
  for (auto q = prefix.begin(); q != prefix.end(); ++q, ++p) {
    if (p == path.end() || *p != *q) return false;
  }
  return true;
}


// A plain copy of a file's content (and permission bits) to a path where nothing exists.
bool copy_file_content(const fs::path& from, const fs::path& to) {
  auto in = open_no_follow(from, O_RDONLY);
  if (!in) return false;
  struct stat st {};
  if (::fstat(in->get(), &st) != 0) return false;
  auto out = open_no_follow(to, O_WRONLY | O_CREAT | O_EXCL, st.st_mode & 0777);
  if (!out) return false;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(in->get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::unlink(to.c_str());
      return false;
    }
    if (n == 0) break;
    if (!write_all(out->get(), buf, static_cast<std::size_t>(n))) {
      ::unlink(to.c_str());
      return false;
    }
  }
  return true;
}

// Downloaded files are written without execute permission; the runtime marks its programs.
Status mark_executable(const fs::path& path) {
  auto fd = open_no_follow(path, O_RDONLY);
  if (!fd) return fail(prep_unreadable());
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(prep_unreadable());
  mode_t want = st.st_mode | S_IXUSR | S_IXGRP | S_IXOTH;
  if ((st.st_mode & 07777) != (want & 07777) && ::fchmod(fd->get(), want & 07777) != 0)
    return fail(prep_unreadable());
  return {};
}

Result<std::string> pick_component(const Json& platform, const Json& version, bool legacy) {
  if (!legacy) {
    const Json* jv = version.is_object() && version.contains("javaVersion") ? &version["javaVersion"] : nullptr;
    auto component = jv && jv->is_object() ? json_text(*jv, "component") : std::nullopt;
    if (!component || !platform.contains(*component)) return fail(unavailable());
    return *component;
  }
  for (const auto& [key, value] : platform.items()) {
    if (!value.is_array() || value.empty()) continue;
    const Json& first = value.front();
    if (!first.is_object()) continue;
    auto ver = first.find("version");
    if (ver == first.end() || !ver->is_object()) continue;
    auto name = json_text(*ver, "name");
    if (name && (*name == "25" || starts_with(*name, "25."))) return key;
  }
  return fail(unavailable());
}

struct RuntimeLink {
  std::string key;
  std::string target;
};

Status materialise_link(const fs::path& runtime, const RuntimeLink& link) {
  std::string folder_part;
  std::string name = link.key;
  if (auto slash = link.key.rfind('/'); slash != std::string::npos) {
    folder_part = link.key.substr(0, slash);
    name = link.key.substr(slash + 1);
  }
  if (!is_safe_path_component(name)) return fail(prep_invalid());
  fs::path link_folder = runtime;
  if (!folder_part.empty()) {
    auto made = gamedata_subdir(runtime, folder_part, true);
    if (!made) return made.failure();
    link_folder = *made;
  }
  fs::path link_path = link_folder / name;

  fs::path resolved = link_folder;
  for (const std::string& part : split(link.target, '/')) {
    if (part == ".") continue;
    if (part == "..") {
      if (resolved == runtime) return fail(prep_invalid());
      if (!resolved.has_relative_path()) return fail(prep_invalid());
      resolved = resolved.parent_path();
      continue;
    }
    if (!is_safe_path_component(part)) return fail(prep_invalid());
    resolved /= part;
  }
  std::error_code ec;
  fs::path canonical_target = fs::canonical(resolved, ec);
  if (ec) return fail(unavailable());
  fs::path canonical_runtime = fs::canonical(runtime, ec);
  if (ec) return fail(prep_unreadable());
  if (!path_has_prefix(canonical_target, canonical_runtime)) return fail(prep_invalid());

  struct stat lst {};
  if (::lstat(link_path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    std::vector<char> buf(static_cast<std::size_t>(PATH_MAX) + 1);
    ssize_t n = ::readlink(link_path.c_str(), buf.data(), buf.size());
    if (n < 0 || static_cast<std::size_t>(n) >= buf.size()) return fail(prep_invalid());
    if (!same_link_target(std::string(buf.data(), static_cast<std::size_t>(n)), link.target))
      return fail(prep_invalid());
    return {};
  }
  struct stat tst {};
  if (::stat(canonical_target.c_str(), &tst) != 0 || !S_ISREG(tst.st_mode)) return fail(unavailable());
  if (!check_storage_target(link_path, TargetKind::File)) return fail(prep_unreadable());
  if (!entry_exists(link_path) && !copy_file_content(canonical_target, link_path)) return fail(prep_unreadable());
  return {};
}

}  // namespace

JavaChoice read_java_choice(const Json& document) {
  JavaChoice choice;
  if (!document.is_object()) return choice;
  auto java = document.find("java");
  if (java == document.end() || !java->is_object()) return choice;
  auto mode = json_text(*java, "mode");
  if (mode == "bundled") {
    choice.kind = JavaChoice::Kind::Bundled;
  } else if (mode == "custom") {
    auto path = json_text(*java, "path");
    if (path && fs::path(*path).is_absolute()) {
      choice.kind = JavaChoice::Kind::Custom;
      choice.folder = *path;
    }
  }
  return choice;
}

const char* java_choice_mode_text(const JavaChoice& choice) {
  switch (choice.kind) {
    case JavaChoice::Kind::Bundled:
      return "bundled";
    case JavaChoice::Kind::Custom:
      return "custom";
    case JavaChoice::Kind::Auto:
      break;
  }
  return "auto";
}

Result<std::uint64_t> launch_java_release(const Json& version, bool legacy) {
  if (legacy) return std::uint64_t{25};
  if (!version.is_object()) return fail(unavailable());
  auto jv = version.find("javaVersion");
  if (jv == version.end() || !jv->is_object()) return fail(unavailable());
  auto major = jv->find("majorVersion");
  if (major == jv->end() || !json_is_unsigned_integer(*major)) return fail(unavailable());
  return major->get<std::uint64_t>();
}

Result<fs::path> prepare_java_runtime(PrepContext& ctx, const fs::path& home, const Json& version, bool legacy,
                                      const JavaChoice& choice) {
  auto release = launch_java_release(version, legacy);
  if (!release) return release.failure();
  const std::uint64_t r = *release;

  if (choice.kind == JavaChoice::Kind::Auto) {
    if (auto found = find_java_home(r)) return *found;
  } else if (choice.kind == JavaChoice::Kind::Custom) {
    if (auto found = check_java_folder(choice.folder, r)) return *found;
    return fail(422, kChosenJavaUnusable);
  }

  auto index = download_metadata_json(ctx, base_url(ctx.hosts.launcher_metadata) + kRuntimeIndexPath);
  if (!index) return index.failure();
  if (!index->is_object()) return fail(unavailable());
  auto platform = index->find(kRuntimePlatformKey);
  if (platform == index->end() || !platform->is_object()) return fail(unavailable());
  auto component = pick_component(*platform, version, legacy);
  if (!component) return component.failure();
  if (!is_safe_path_component(*component)) return fail(prep_invalid());

  auto runtime = gamedata_subdir(home, "runtimes/" + *component, true);
  if (!runtime) return runtime.failure();
  if (!jvm_dll_path_fits(*runtime)) return fail(422, kRuntimePathTooLong);

  const Json& entries = (*platform)[*component];
  if (!entries.is_array() || entries.empty() || !entries.front().is_object() ||
      !entries.front().contains("manifest"))
    return fail(unavailable());
  auto manifest_path = gamedata_subdir(*runtime, "runtime-manifest.json", false);
  if (!manifest_path) return manifest_path.failure();
  auto manifest = fetch_entry_json(ctx, entries.front()["manifest"], *manifest_path);
  if (!manifest) return manifest.failure();

  auto files = manifest->is_object() ? manifest->find("files") : manifest->end();
  if (!manifest->is_object() || files == manifest->end() || !files->is_object() ||
      files->size() > kMaxRuntimeManifestFiles)
    return fail(prep_invalid());

  std::vector<GameFileSpec> downloads;
  std::vector<fs::path> executables;
  std::vector<RuntimeLink> links;
  for (const auto& [key, value] : files->items()) {
    auto type = find_json_key(value, "type");
    if (!type) return type.failure();
    if (*type == "directory") {
      auto made = gamedata_subdir(*runtime, key, true);
      if (!made) return made.failure();
    } else if (*type == "file") {
      auto target = gamedata_subdir(*runtime, key, false);
      if (!target) return target.failure();
      auto dl = value.find("downloads");
      if (dl == value.end() || !dl->is_object() || !dl->contains("raw")) return fail(prep_invalid());
      auto spec = read_game_download((*dl)["raw"], *target);
      if (!spec) return spec.failure();
      if (auto exe = value.find("executable"); exe != value.end() && exe->is_boolean() && exe->get<bool>())
        executables.push_back(spec->path);
      downloads.push_back(std::move(*spec));
    } else if (*type == "link") {
      auto target = find_json_key(value, "target");
      if (!target) return target.failure();
      links.push_back({key, std::string(*target)});
    } else {
      return fail(prep_invalid());
    }
  }

  TARVIK_TRY(download_game_file_list(ctx, downloads, LaunchPhase::Java));
  for (const auto& exe : executables) TARVIK_TRY(mark_executable(exe));
  for (const auto& link : links) TARVIK_TRY(materialise_link(*runtime, link));

  fs::path java = *runtime / "bin" / "java";
  struct stat st {};
  if (::lstat(java.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !read_java_release_file(java, r))
    return fail(unavailable());
  return java;
}

}  // namespace tarvik
