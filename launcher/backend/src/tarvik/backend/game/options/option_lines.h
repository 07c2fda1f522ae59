#pragma once
// Small text helpers for the game's options file and for lists of names kept as JSON arrays
// (the resource pack lines of options.txt, the held mod updates). No state, no files.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

// The lines of an options text: a line ends at "\n", a "\r" right before it belongs to the
// ending; no empty last line after a final line end.
std::vector<std::string_view> split_option_lines(std::string_view text);

// Removes every element equal (byte for byte) to `text`; the others keep their order.
void remove_equal_texts(std::vector<std::string>& list, std::string_view text);

// The compact JSON array of the texts: "[" ... "]", elements separated by "," and no spaces.
std::string write_text_list_json(const std::vector<std::string>& list);

// Replaces the first line that begins with key + ":" by key + ":" + value, or appends it.
void set_option_line(std::vector<std::string>& lines, std::string_view key, std::string_view value);

// The first element that is an object whose "name" member is a text equal to `name`.
std::optional<Json> find_object_by_name(const std::vector<Json>& list, std::string_view name);

// One JSON array of strings, white space around it allowed; anything else is an error whose
// text is the JSON reader's description.
Result<std::vector<std::string>, std::string> parse_text_list_json(std::string_view text);

}  // namespace tarvik
