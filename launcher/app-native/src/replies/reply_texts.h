#pragma once
// Texts made from parts of replies, version numbers read part by part, the values a
// player changed in a mod config form, and the parts of a TOML table name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tarvik/json_io.h"

namespace tarvik::app {

// "Your server list" and the like for known launcher files, else "The file {file}"; the
// file is the text after the last "/". Entries that are no texts are skipped.
std::string describe_damaged_file(std::string_view path);
std::vector<std::string> describe_damaged_files(const Json* files);
// "{what} wasn't put on." for each item of a look that was left off.
std::string not_put_on_text(std::string_view item);
std::vector<std::string> not_put_on_texts(const Json* missing);

// Up to the first three pieces of a version split at "." and "-", each an optional "+" and
// decimal digits; any other piece, or one too large, gives 0.
std::vector<std::uint32_t> version_parts_u32(std::string_view version);
std::vector<std::uint64_t> version_parts_u64(std::string_view version);

// A value of the config form: a switch, a number (as its text) or a word.
struct ConfigNumber {
  std::string text;
  friend bool operator==(const ConfigNumber&, const ConfigNumber&) = default;
};
using ConfigValue = std::variant<bool, ConfigNumber, std::string>;
// (index, current value) of every setting whose current value differs from the one read.
std::vector<std::pair<std::size_t, ConfigValue>> changed_settings(const std::vector<ConfigValue>& read,
                                                                  const std::vector<ConfigValue>& current);

// A table name split at ".", each piece trimmed of white space and then of double quotes.
std::vector<std::string> read_config_keys(std::string_view table_name);

}  // namespace tarvik::app
