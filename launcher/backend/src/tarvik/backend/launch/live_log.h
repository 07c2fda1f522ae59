#pragma once
// The live log of each game folder: the recent lines of the game's output with a level word,
// the game's XML log events turned into readable lines, one run number per game start. The
// logs view polls it while the game runs; the last run's lines stay until the next start.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tarvik/json_io.h"
#include "tarvik/locked.h"

namespace tarvik {

inline constexpr std::size_t kLiveLogLines = 5000;
inline constexpr std::size_t kLiveLogReplyLines = 2000;
inline constexpr std::size_t kMaxPendingEventBytes = 65535;

struct LiveLogLine {
  std::string level;
  std::uint64_t n = 0;
  std::string text;
};

struct LiveGameLog {
  std::deque<LiveLogLine> lines;
  std::optional<std::string> pending_stdout;
  std::optional<std::string> pending_stderr;
  std::uint64_t next = 0;
  std::uint64_t run = 0;
  bool running = true;
};

using LiveLogStore = Locked<std::map<std::filesystem::path, LiveGameLog>>;

// The process-wide store.
LiveLogStore& live_log_store();

// A fresh entry for the folder with the next run number (1 for the first start of the process),
// replacing the folder's earlier one.
void start_live_log(const std::filesystem::path& game_folder, LiveLogStore& store = live_log_store());
// One line of the game's output; folders without an entry are ignored.
void feed_live_log(const std::filesystem::path& game_folder, bool is_stderr, std::string_view line,
                   LiveLogStore& store = live_log_store());
// The end of a run: events left unfinished are parsed from what arrived, running turns false.
void finish_live_log(const std::filesystem::path& game_folder, LiveLogStore& store = live_log_store());

void push_live_line(LiveGameLog& log, std::string level, std::string text);

// "error", "warn", "debug" or "info" for one plain line of game or crash output.
std::string_view log_line_level(std::string_view line);

std::vector<std::pair<std::string, std::string>> parse_log4j_event(std::string_view event);
std::string read_log4j_attribute(std::string_view event, std::string_view name);
std::optional<std::string> read_log4j_cdata(std::string_view event, std::string_view name);
std::string decode_xml_entities(std::string text);

// GET /instances/{id}/log: up to 2,000 lines from `after` of run `run`.
Json read_live_log(const std::filesystem::path& game_folder, std::uint64_t after, std::uint64_t run,
                   LiveLogStore& store = live_log_store());

}  // namespace tarvik
