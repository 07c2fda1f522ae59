#pragma once
// The progress of a clip cut, read from the encoder's progress pipe.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tarvik/unique_fd.h"

namespace tarvik::app {

// Thousandths of the cut from [start, end] seconds for one progress line: lines beginning
// with "out_time_us=" or "out_time_ms=" (both count microseconds) whose value reads as a
// number. Limited to 0 ... 999; a cut shorter than 0.001 s counts as 0.001 s.
std::optional<std::uint32_t> progress_of_line(std::string_view line, double start, double end);

// Reads the pipe line by line until it closes (or fails) and stores each line's progress in
// `progress`; then closes the pipe.
void read_ffmpeg_progress(UniqueFd pipe, double start, double end, std::atomic<std::uint32_t>& progress);

}  // namespace tarvik::app
