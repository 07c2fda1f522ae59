#include "tarvik/backend/bundle/bundle_routes.h"

#include <unistd.h>

#include <optional>
#include <set>

#include "tarvik/backend/profiles/listing.h"
#include "tarvik/backend/route_handlers.h"
#include "tarvik/backend/router.h"
#include "tarvik/platform/storage.h"

namespace tarvik::bundle {

namespace fs = std::filesystem;

namespace {

using ProfileCounts = std::vector<std::pair<std::string, std::size_t>>;

std::size_t count_for(const ProfileCounts& counts, std::string_view version) {
  for (const auto& [v, n] : counts)
    if (v == version) return n;
  return 0;
}

Result<Json> build_status(BackendState& state, const ClientBundleSource& source) {
  auto store = clients_dir(state.home);
  if (!store) return store.failure();
  auto counts = find_profiles_using_version(state);
  if (!counts) return counts.failure();
  const auto& manifest = source.manifest;
  std::optional<std::size_t> newest;
  for (const auto& v : manifest.versions)
    if (auto pos = bundle_version_position(v.game_version); pos && (!newest || *pos > *newest)) newest = pos;

  Json versions = Json::array();
  for (std::string_view id : bundle_game_versions()) {
    const ClientBundleVersion* v = manifest.find(id);
    if (!v) continue;
    bool in_store = store_copy(*store, v->jar).has_value();
    bool shipped = !in_store && shipped_copy(source, v->jar).has_value();
    std::size_t profiles = count_for(*counts, id);
    versions.push_back(Json{{"id", v->game_version},
                            {"bytes", v->jar.bytes},
                            {"assets", v->assets},
                            {"downloaded", in_store || shipped},
                            {"shipped", shipped},
                            {"profiles", profiles},
                            {"suggested", profiles > 0 || bundle_version_position(id) == newest},
                            {"removable", profiles == 0 && in_store}});
  }
  std::reverse(versions.begin(), versions.end());

  std::uint64_t on_disk = 0;
  for (const auto& v : manifest.versions)
    if (store_copy(*store, v.jar)) on_disk += v.jar.bytes;
  Json assets = nullptr;
  if (manifest.assets) {
    bool in_store = store_copy(*store, *manifest.assets).has_value();
    if (in_store) on_disk += manifest.assets->bytes;
    assets = Json{{"bytes", manifest.assets->bytes},
                  {"downloaded", in_store || shipped_copy(source, *manifest.assets).has_value()}};
  }
  return Json{{"client", manifest.client}, {"versions", std::move(versions)}, {"assets", assets}, {"onDisk", on_disk}};
}

void publish_clients_event(BackendState& state, Json fields) {
  fields["type"] = "clients";
  publish_backend_event(*state.event_queue, std::move(fields));
}

// The route's progress: "downloading" events at most every 200 ms, the first and last always.
struct RouteDownloadProgress {
  BackendState& state;
  Clock& clock;
  std::uint64_t total = 0;
  std::uint64_t base = 0;
  std::string version;
  std::optional<Clock::Instant> last;
};

bool report_client_download_progress(RouteDownloadProgress& p, std::uint64_t done_in_jar) {
  std::uint64_t done = p.base + done_in_jar;
  auto now = p.clock.monotonic_now();
  if (done != 0 && done != p.total && p.last && now >= *p.last && now - *p.last < std::chrono::milliseconds(200))
    return true;
  p.last = now;
  publish_clients_event(p.state,
                        Json{{"state", "downloading"}, {"version", p.version}, {"done", done}, {"total", p.total}});
  return true;
}

}  // namespace

Result<ProfileCounts> find_profiles_using_version(BackendState& state) {
  auto listed = list_profiles(state);
  if (!listed) return listed.failure();
  ProfileCounts counts;
  auto instances = listed->find("instances");
  if (instances == listed->end() || !instances->is_array()) return counts;
  for (const auto& p : *instances) {
    auto version = json_text(p, "version");
    if (!version) continue;
    bool found = false;
    for (auto& [v, n] : counts)
      if (v == *version) {
        ++n;
        found = true;
      }
    if (!found) counts.emplace_back(*version, 1);
  }
  return counts;
}

Result<Json> serve_client_bundle_state(BackendState& state) {
  auto source = load_client_bundle_manifest();
  if (!source) return source.failure();
  return build_status(state, *source);
}

Result<std::vector<std::string>> read_client_download_request(const Json& versions) {
  std::vector<std::string> out;
  for (const auto& v : versions) {
    if (!v.is_string()) return fail(400, kMissingField);
    out.push_back(v.get<std::string>());
  }
  return out;
}

Result<Json> serve_client_download(BackendState& state, const std::vector<std::string>& requested, Clock& clock) {
  auto source = load_client_bundle_manifest();
  if (!source) return source.failure();
  struct Work {
    ClientBundleJar jar;
    std::string version;
  };
  std::vector<Work> work;
  for (const auto& name : requested) {
    const ClientBundleVersion* v = source->manifest.find(name);
    if (!v) return fail(400, kUnknownGameVersion);
    auto items = bundle_items(source->manifest, *v);
    if (!items) return items.failure();
    for (const auto& item : *items) {
      bool listed =
          std::any_of(work.begin(), work.end(), [&](const Work& w) { return w.jar.sha256 == item.jar.sha256; });
      if (!listed) work.push_back({item.jar, name});
    }
  }
  auto store = clients_dir(state.home);
  if (!store) return store.failure();
  std::erase_if(work, [&](const Work& w) { return store_copy(*store, w.jar) || shipped_copy(*source, w.jar); });
  RouteDownloadProgress report{state, clock, 0, 0, {}, std::nullopt};
  for (const auto& w : work) report.total += w.jar.bytes;

  for (const auto& w : work) {
    report.version = w.version;
    report_client_download_progress(report, 0);
    BundleProgress progress{
        [&](std::uint64_t done, std::uint64_t) { return report_client_download_progress(report, done); }, 0,
        w.jar.bytes};
    auto placed = ensure_client_bundle(state.home, *source, w.jar, progress, clock);
    if (!placed) {
      publish_clients_event(state,
                            Json{{"state", "error"}, {"version", w.version}, {"message", placed.error().message}});
      return placed.failure();
    }
    report.base += w.jar.bytes;
  }
  publish_clients_event(state, Json{{"state", "done"}, {"done", report.total}, {"total", report.total}});
  return build_status(state, *source);
}

Result<Json> remove_client_bundle(BackendState& state, const std::string& name) {
  auto source = load_client_bundle_manifest();
  if (!source) return source.failure();
  const auto& manifest = source->manifest;
  const ClientBundleVersion* version = manifest.find(name);
  if (!version) return fail(400, kUnknownGameVersion);
  auto counts = find_profiles_using_version(state);
  if (!counts) return counts.failure();
  if (count_for(*counts, name) > 0) return fail(409, kVersionInUse);
  auto store = clients_dir(state.home);
  if (!store) return store.failure();
  {
    auto guard = client_store_lock().lock();
    if (guard.poisoned()) return fail(bundle_damaged());
    if (auto p = store_copy(*store, version->jar); p && ::unlink(p->c_str()) != 0)
      return fail(500, kDocumentUnreadable);
    if (manifest.assets) {
      bool needed = std::any_of(manifest.versions.begin(), manifest.versions.end(), [&](const ClientBundleVersion& v) {
        return v.assets && (store_copy(*store, v.jar) || count_for(*counts, v.game_version) > 0);
      });
      if (auto p = store_copy(*store, *manifest.assets); !needed && p && ::unlink(p->c_str()) != 0)
        return fail(500, kDocumentUnreadable);
    }
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(*store, ec))) remove_unused_bundles(*store, manifest);
  }
  return build_status(state, *source);
}

void register_bundle_handlers() {
  register_route_handler("serve_client_bundle_state", [](RouteCall& c) { return serve_client_bundle_state(c.state); });
  register_route_handler("read_client_download_request", [](RouteCall& c) -> Result<Json> {
    auto list = read_client_download_request(c.body["versions"]);
    if (!list) return list.failure();
    return Json(*list);
  });
  register_route_handler("serve_client_download", [](RouteCall& c) {
    return serve_client_download(c.state, c.fields["request"].get<std::vector<std::string>>());
  });
  register_route_handler("remove_client_bundle", [](RouteCall& c) { return remove_client_bundle(c.state, c.id); });
  register_route_handler("read_client_manifest", [](RouteCall&) -> Result<Json> {
    auto client = read_client_manifest();
    return client ? Json(*client) : Json(nullptr);
  });
}

}  // namespace tarvik::bundle
