#include "tarvik/backend/modpacks/modpack_routes.h"

#include "tarvik/backend/launch/game_table.h"
#include "tarvik/backend/modpacks/modpack_install.h"
#include "tarvik/backend/modpacks/modpack_record.h"
#include "tarvik/backend/modpacks/modpack_update.h"
#include "tarvik/backend/route_handlers.h"

namespace tarvik::modpacks {

namespace fs = std::filesystem;

namespace {

bool is_release(const Json& version) { return version.is_object() && member_or_null(version, "version_type") == "release"; }

// Position of the first version whose id equals `id`.
std::optional<std::size_t> position_of(const std::vector<Json>& versions, const Json& id) {
  for (std::size_t i = 0; i < versions.size(); ++i)
    if (versions[i].is_object() && json_values_equal(member_or_null(versions[i], "id"), id)) return i;
  return std::nullopt;
}

}  // namespace

Result<Json> read_modpack_info(const fs::path& home, std::string_view profile_id) {
  auto folder = modpack_folder(home, profile_id);
  if (!folder) return folder.failure();
  auto record = load_pack_document(*folder / "modpack.json");
  if (!record || !record->is_object() || !record->contains("files") || !(*record)["files"].is_array())
    return Json{{"pack", nullptr}, {"history", Json::array()}};
  auto history = load_pack_document(*folder / "modpack-history.json");
  return Json{{"pack", read_modpack_record(*record)},
              {"history", history && history->is_array() ? *history : Json::array()}};
}

Result<Json> find_offered_pack_version(const content::ModrinthContentClient& client, const Json& record,
                                       std::string_view version_id) {
  const Json project = member_or_null(record, "project");
  if (!is_pack_id(project)) return fail(404, kNotUpdatable);
  auto versions = fetch_modpack_versions(client, project.get<std::string>());
  if (!versions) return versions.failure();
  for (const Json& v : *versions)
    if (v.is_object() && member_or_null(v, "id") == version_id && modpack_loader_filter(v)) return v;
  return fail(409, kVersionNotOffered);
}

Result<Json> check_modpack_update(const fs::path& home, std::string_view profile_id) {
  auto client = content::build_content_http_client();
  if (!client) return client.failure();
  auto record = read_pack_state(home, profile_id);
  if (!record) return record.failure();
  const Json project = member_or_null(*record, "project");
  if (!is_pack_id(project)) return fail(404, kNotUpdatable);
  auto versions = fetch_modpack_versions(*client, project.get<std::string>());
  if (!versions) return versions.failure();
  Json reply{{"pack", read_modpack_record(*record)}, {"next", nullptr}};

  const Json installed_id = member_or_null(*record, "versionId");
  const auto installed = position_of(*versions, installed_id);
  const bool pre_releases = installed && !is_release((*versions)[*installed]);
  const Json* pick = nullptr;
  for (const Json& v : *versions) {
    if (!modpack_loader_filter(v)) continue;
    if (!pick) pick = &v;
    if (pre_releases) break;
    if (is_release(v)) {
      pick = &v;
      break;
    }
  }
  if (!pick) return reply;
  const Json pick_id = member_or_null(*pick, "id");
  if (json_values_equal(pick_id, installed_id)) return reply;
  bool newer = false;
  const Json date = member_or_null(*record, "date");
  if (date.is_string() && !date.get_ref<const std::string&>().empty()) {
    const Json published = member_or_null(*pick, "date_published");
    const std::string pick_date = published.is_string() ? published.get<std::string>() : std::string();
    newer = pick_date > date.get_ref<const std::string&>();
  } else {
    newer = !installed || *position_of(*versions, pick_id) < *installed;
  }
  if (newer) reply["next"] = read_modpack_versions(*pick);
  return reply;
}

void register_modpack_handlers() {
  register_route_handler("install_modpack_from_project", [](RouteCall& c) {
    return install_modpack_from_project(c.state.home, c.fields["projectId"].get<std::string>(),
                                        c.fields["name"].get<std::string>(), *c.state.event_queue);
  });
  register_route_handler("import_modpack_file", [](RouteCall& c) {
    const Json& name = c.fields["name"];
    return import_modpack_file(c.state.home, c.fields["path"].get<std::string>(),
                               name.is_string() ? std::optional<std::string>(name.get<std::string>()) : std::nullopt,
                               *c.state.event_queue);
  });
  register_route_handler("read_modpack_info", [](RouteCall& c) { return read_modpack_info(c.state.home, c.id); });
  register_route_handler("check_modpack_update", [](RouteCall& c) { return check_modpack_update(c.state.home, c.id); });
  register_route_handler("plan_modpack_update", [](RouteCall& c) {
    return plan_modpack_update(c.state.home, c.id, c.fields["version"].get<std::string>());
  });
  // The profile stays claimed against a game start for the whole update.
  register_route_handler("serve_modpack_update", [](RouteCall& c) {
    return guard_profile_change(c.state.running_games, c.id, [&] {
      auto client = content::build_content_http_client();
      if (!client) return Result<Json>(client.failure());
      return apply_modpack_update(c.state.home, c.id, c.body, *c.state.event_queue, *client);
    });
  });
}

}  // namespace tarvik::modpacks
