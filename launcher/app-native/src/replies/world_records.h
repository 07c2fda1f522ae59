#pragma once
// Records of a profile's worlds, of profiles found in other launchers for import, and of
// the versions the first-run setup offers, with the import choices and the downloads.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tarvik/json_io.h"

namespace tarvik::app {

struct WorldEntry {
  std::string id;
  std::string name;  // the id when the reply has no text name
  std::int64_t last_played = 0;
  std::uint64_t size_bytes = 0;
  std::string game_mode;
  std::string version;
  std::string path;
  bool icon = false;
};
std::optional<WorldEntry> read_world_entry(const Json& entry);
// `worlds` of a worlds reply's data.
std::vector<WorldEntry> read_worlds_list(const Json& data);

struct ImportCandidate {
  std::string name;
  std::string dir;
  std::string icon;
  std::string loader = "vanilla";
  std::string version;
  std::optional<std::string> problem;  // why it cannot come over
};
// `supported` holds the game versions this launcher can set up.
std::optional<ImportCandidate> read_import_candidate(const Json& entry, const std::vector<std::string>& supported);

struct ImportSource {
  std::string name = "Launcher";
  std::vector<ImportCandidate> instances;
};
// Nothing for a source without any readable candidate.
std::optional<ImportSource> read_import_source(const Json& entry, const std::vector<std::string>& supported);
// The sources of an import scan (a list; anything else gives none).
std::vector<ImportSource> read_import_instances(const Json& scan, const std::vector<std::string>& supported);

struct ImportSelection {
  std::string name;
  std::string version;  // the version to import
  std::string loader;
  std::string dir;
  std::string icon;
  std::size_t index = 0;  // in the source's candidate list
};
// The picked candidates without a problem that have a version of their own or a chosen one.
// `picked` and `chosen_versions` run parallel to `candidates` (missing entries count as
// unpicked and unchosen).
std::vector<ImportSelection> next_import_selection(const std::vector<ImportCandidate>& candidates,
                                                   const std::vector<bool>& picked,
                                                   const std::vector<std::string>& chosen_versions);

struct SetupVersionEntry {
  std::string id;
  std::uint64_t bytes = 0;
  bool downloaded = false;
  bool suggested = false;
};
std::optional<SetupVersionEntry> read_setup_version(const Json& entry);
std::vector<SetupVersionEntry> read_setup_versions(const Json* list);
// The picked versions not yet on this PC, in list order.
std::vector<std::string> versions_to_download(const std::vector<SetupVersionEntry>& versions,
                                              const std::set<std::string>& picked);

}  // namespace tarvik::app
