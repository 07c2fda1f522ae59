#pragma once
// The launcher's standard error stream, where optional launch steps (shared settings, last
// adjustments, performance mods, class sharing) say that they were skipped.
#include <string_view>

namespace tarvik {

// Writes the sentence and a line end to standard error in one write.
void write_error_line(std::string_view sentence);

}  // namespace tarvik
