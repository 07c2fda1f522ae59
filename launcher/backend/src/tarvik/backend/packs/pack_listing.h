#pragma once
// A profile's resource packs and shader packs as GET /instances/{id}/packs lists them: each
// pack with whether the game's files turn it on and whether the game will use it, every
// resource pack judged against the game's pack format, the shader loader Iris among the mods,
// the graphics API and the chosen shader pack. Reads only.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik::packs {

inline constexpr std::size_t kMaxFolderNames = 5001;
inline constexpr std::size_t kMaxModMetadataBytes = 1024 * 1024;

struct IrisState {
  bool installed = false;  // a jar whose mod id is "iris", on or off
  bool enabled = false;    // such a jar is turned on
};

struct PackInOptions {
  bool listed = false;   // in resourcePacks, as "file/<name>" or bare
  bool allowed = false;  // "file/<name>" in incompatibleResourcePacks
};

// The reply {iris, minecraft, renderer, resourceFormat, resourcePacks, shaderPack, shaders}.
Result<Json> read_profile_packs(const std::filesystem::path& home, std::string_view profile_id);

// The entry names of a folder in byte order; a missing folder gives none. More than 5,001
// names: 400. Names that are not UTF-8 are passed over.
Result<std::vector<std::string>> list_folder_names(const std::filesystem::path& folder);
Result<IrisState> read_iris_state(const std::filesystem::path& profile_dir);
// The mod id of a fabric.mod.json text (the first "id": "..." pair), matched with a step
// limit; nothing when there is no match or the limit is hit.
std::optional<std::string> find_mod_id(std::string_view text);
// shaderPack of config/iris.properties while enableShaders is "true".
std::optional<std::string> read_shader_choice(const std::vector<std::string>& iris_lines);
// "vulkan" or "opengl": graphics-api-pending.txt when present, else options.txt.
Result<std::string> read_graphics_api_choice(const std::filesystem::path& profile_dir);
PackInOptions find_pack_in_options(const std::vector<std::string>& option_lines, std::string_view name);
// The JSON array of texts of the first "key:" line, or nothing.
std::optional<std::vector<std::string>> read_option_array(const std::vector<std::string>& lines, std::string_view key);

}  // namespace tarvik::packs
