#pragma once
// Dependency predicates of mod metadata ("depends", "breaks") and the identifiers a mod provides.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tarvik/json_io.h"

namespace tarvik {

bool version_predicate_matches(const Json& predicate, std::string_view version);

// A mod file as the mod reader sees it.
struct ModRecord {
  std::string file_name;
  Json metadata;
  bool active = false;
};

// (identifier, version) pairs: each metadata object's "id" and "provides" entries.
std::vector<std::pair<std::string, std::string>> mod_provided_ids(const ModRecord& record,
                                                                 const std::vector<Json>& metadata_objects);

// The launcher's own former mod identifiers.
bool is_launcher_own_mod(std::string_view id);
// Identifiers that belong to the mod loader, its API or the launcher rather than to a mod.
bool classify_mod_loader(std::string_view id);

// "mods/<file>" of the first active mod, not the loader's or the launcher's, that the mod list
// does not record as turned on.
std::optional<std::string> first_unmanaged_mod(const std::vector<ModRecord>& records, const Json& mod_list);

}  // namespace tarvik
