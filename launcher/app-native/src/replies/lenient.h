#pragma once
// The reading rules every reply reader of the window follows. A reader never fails: a
// member that is missing, null or of another kind takes its default, and a list entry
// without its required text is skipped. Texts are never made from numbers nor numbers
// from texts. Numbers keep the three forms the JSON reader gave them: unsigned, signed
// (negative only) and float (anything written with a fraction or an exponent).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/json_io.h"

namespace tarvik::app {

// The member `key` of an object, or nullptr when the value is no object or lacks it.
const Json* json_member(const Json& value, std::string_view key);
// The member when it is a list, else nullptr.
const Json* json_list(const Json& value, std::string_view key);
// `data` of a reply when it is an object, else nullptr.
const Json* reply_data_object(const Json& reply);

// A text member, copied unchanged; `fallback` for any other kind.
std::string read_text(const Json& obj, std::string_view key, std::string_view fallback = {});
// A list entry that is a text, as an element reader.
std::optional<std::string> json_text_entry(const Json& entry);
// A required text member: nothing means the entry is skipped.
std::optional<std::string> read_required_text(const Json& obj, std::string_view key);
// A whole number of 0 or more: negatives, floats (3.0 too) and texts count as missing.
std::optional<std::uint64_t> read_whole(const Json& obj, std::string_view key);
std::uint64_t read_whole_or(const Json& obj, std::string_view key, std::uint64_t fallback = 0);
// A whole number from -2^63 to 2^63-1; 0 for anything else.
std::int64_t read_signed(const Json& obj, std::string_view key);
// `true` or `false`; the fallback for anything else (0 and 1 included).
bool read_flag(const Json& obj, std::string_view key, bool fallback = false);
// Any number as a double; the fallback for other kinds.
double read_number_or(const Json& obj, std::string_view key, double fallback);

// The English text translated into the current language when that language has it;
// looked up when called, so a record keeps the language it was read in.
std::string translated_default(std::string_view english);
// The first `count` code points of a UTF-8 text (invalid bytes count one each).
std::string cut_code_points(std::string_view text, std::size_t count);

// Reads every entry of a list with `reader` (which answers an optional record), keeping
// the accepted ones in order. A null pointer or a value that is no list gives none.
template <class Reader>
auto read_entries(const Json* list, Reader&& reader) {
  using Record = typename decltype(reader(std::declval<const Json&>()))::value_type;
  std::vector<Record> out;
  if (!list || !list->is_array()) return out;
  for (const Json& entry : *list)
    if (auto record = reader(entry)) out.push_back(std::move(*record));
  return out;
}

// As `read_entries`, stopping once `limit` entries were accepted.
template <class Reader>
auto read_entries_bounded(const Json* list, std::size_t limit, Reader&& reader) {
  using Record = typename decltype(reader(std::declval<const Json&>()))::value_type;
  std::vector<Record> out;
  if (!list || !list->is_array()) return out;
  for (const Json& entry : *list) {
    if (out.size() >= limit) break;
    if (auto record = reader(entry)) out.push_back(std::move(*record));
  }
  return out;
}

}  // namespace tarvik::app
