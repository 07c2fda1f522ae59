#pragma once
// The small file services of a profile's content: the content kinds and their folders, plain
// file names, the profile folder of an identifier, pictures handed over as data addresses and
// the copy of a folder tree that keeps what is already there. Failures are absent or false.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tarvik::files {

// "mods" → "mod", "shaderpacks" → "shader", "resourcepacks" → "resourcepack", and any text of
// at least 10 bytes between "saves/" and "/datapacks" → "datapack".
std::optional<std::string> content_kind_name(std::string_view folder);
// The folder of "mod", "shader" or "resourcepack"; nothing for any other kind.
std::optional<std::string> content_kind_folder(std::string_view kind);

// One name that stays inside the folder it is joined to: no separator, not "." or "..".
bool is_plain_file_name(std::string_view name);

// `<data folder>/instances/<id>` for an identifier of 1 to 64 ASCII letters, digits and "-".
std::optional<std::filesystem::path> profile_dir_for_id(const std::filesystem::path& data_dir, std::string_view id);

// The bytes of "data:image/{png,jpeg,webp};base64,<payload>" (payload up to a further ","),
// for a text shorter than `limit` bytes; nothing for any other text or bad Base64.
std::optional<std::string> decode_image_data_url(std::string_view text, std::size_t limit);

// Copies the tree at `source` into `target`, keeping every file that is already there. Links
// are neither followed nor copied. The first failure ends the walk and is returned.
std::error_code walk_folder_recursive(const std::filesystem::path& source, const std::filesystem::path& target);

// Lower case for sorting and matching names: the full Unicode lower-case mapping.
std::string lower_case_full(std::string_view text);

// Every trailing repetition of `suffix` removed.
std::string strip_suffixes(std::string_view text, std::string_view suffix);

}  // namespace tarvik::files
