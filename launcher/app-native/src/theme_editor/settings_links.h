#pragma once
// Link rows of the Settings page (a quiet text button that opens an address, a document
// or a folder) and the captioned groups they stand in.
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/ui/widget.h"

namespace tarvik::app {

// What a link row opens.
struct OpenTarget {
  enum class Kind : std::uint8_t { WebAddress, Document, DataFolder, LogsFolder };
  Kind kind = Kind::WebAddress;
  std::string text;  // the address or the document's file name
  friend bool operator==(const OpenTarget&, const OpenTarget&) = default;
};

// The label as given (the caller translates it); pressing sends the open message with
// the target.
ui::Element settings_link_row(std::string_view label, OpenTarget target);
// The translated caption in upper case over the rows; groups side by side share the
// width equally.
ui::Element settings_link_group(std::string_view caption, std::vector<ui::Element> rows);

}  // namespace tarvik::app
