#pragma once
// The language the user runs the desktop in, from the POSIX locale variables.
#include <optional>
#include <string>

#include "tarvik/platform/known_folders.h"

namespace tarvik {

// The language part of the user's message locale, in lower case: from the first of
// LANGUAGE (its first ":"-separated entry), LC_ALL, LC_MESSAGES and LANG that is set and
// not empty, the text before "_", "." or "@" ("pt_PT.UTF-8" gives "pt", "C" gives "c").
// Nothing when none is set or the part is empty.
std::optional<std::string> user_ui_language(const Environment& env);
std::optional<std::string> user_ui_language();

}  // namespace tarvik
