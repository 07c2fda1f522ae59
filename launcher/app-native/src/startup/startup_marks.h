#pragma once
// Values of the interface worked out once per process, the start-up log and the
// automation ("drive") log.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

namespace tarvik::app {

// Appends "<ms, 6 wide> ms  <mark>" to the file TARVIK_STARTUP_LOG names, when it is set.
// The first call fixes the time origin, logging on or off.
void startup_log_mark(std::string_view mark);

// Appends the line and a line feed to the file TARVIK_DRIVE_LOG names, when it is set.
// Every call opens and closes the file; failures are dropped.
void write_drive_log(std::string_view line);

// TARVIK_NATIVE_TOUR set and not empty; read once.
bool read_native_tour_flag();

// The identifier of the thread that first asks (the UI thread).
std::uint32_t remember_ui_thread_id();

// The instant the program started, recorded by its main function.
void record_process_start_instant(std::chrono::steady_clock::time_point instant);

// What the first view and the picture widget start; set at start-up.
void set_post_start_upkeep(std::function<void()> upkeep);
void set_picture_loop(std::function<void()> loop);

// Run once on the first build of the main window: the "first view" mark, the time to the
// first view and the post-start upkeep thread.
void mark_first_view();
bool first_view_shown();
// Milliseconds from the process start to the first view; 0 for not yet.
std::uint64_t time_to_first_view_ms();

// Starts the picture thread ("tarvik-art") once.
void spawn_art_thread();

}  // namespace tarvik::app
