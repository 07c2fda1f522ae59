#include "tarvik/backend/launch/live_log.h"

#include <atomic>
#include <ctime>

#include "tarvik/backend/game/options/option_lines.h"
#include "tarvik/text.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kEventStart = "<log4j:Event";
constexpr std::string_view kEventEnd = "</log4j:Event>";

std::atomic<std::uint64_t> g_next_run{1};

std::string clock_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char buf[16];
  std::snprintf(buf, sizeof buf, "[%02d:%02d:%02d]", local.tm_hour, local.tm_min, local.tm_sec);
  return buf;
}

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

std::string_view skip_leading_space(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\f' ||
                        s.front() == '\v'))
    s.remove_prefix(1);
  return s;
}

void push_parsed(LiveGameLog& log, std::string_view event) {
  for (auto& [level, text] : parse_log4j_event(event)) push_live_line(log, std::move(level), std::move(text));
}

}  // namespace

LiveLogStore& live_log_store() {
  static LiveLogStore store;
  return store;
}

void start_live_log(const fs::path& game_folder, LiveLogStore& store) {
  auto map = store.lock();
  if (map.poisoned()) return;
  LiveGameLog log;
  log.run = g_next_run.fetch_add(1);
  (*map)[game_folder.lexically_normal()] = std::move(log);
}

void push_live_line(LiveGameLog& log, std::string level, std::string text) {
  log.lines.push_back(LiveLogLine{std::move(level), log.next++, std::move(text)});
  while (log.lines.size() > kLiveLogLines) log.lines.pop_front();
}

std::string_view log_line_level(std::string_view line) {
  if (contains(line, "/ERROR]") || contains(line, "[ERROR]") || contains(line, "/FATAL]") || contains(line, "[FATAL]"))
    return "error";
  if (skip_leading_space(line).starts_with("at ") || line.starts_with("Caused by:") || contains(line, "Exception:"))
    return "error";
  if (contains(line, "/WARN]") || contains(line, "[WARN]")) return "warn";
  if (contains(line, "/DEBUG]") || contains(line, "[DEBUG]") || contains(line, "/TRACE]") || contains(line, "[TRACE]"))
    return "debug";
  return "info";
}

std::string read_log4j_attribute(std::string_view event, std::string_view name) {
  const std::string key = std::string(name) + "=\"";
  const auto at = event.find(key);
  if (at == std::string_view::npos) return {};
  std::string_view rest = event.substr(at + key.size());
  return std::string(rest.substr(0, rest.find('"')));
}

std::optional<std::string> read_log4j_cdata(std::string_view event, std::string_view name) {
  const std::string open = "<log4j:" + std::string(name) + "><![CDATA[";
  const auto at = event.find(open);
  if (at == std::string_view::npos) return std::nullopt;
  const auto from = at + open.size();
  const auto close = event.find("]]></log4j:", from);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(event.substr(from, close - from));
}

std::string decode_xml_entities(std::string text) {
  static constexpr std::pair<std::string_view, std::string_view> kPasses[] = {
      {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : kPasses) {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
      out.append(text, pos, hit - pos);
      out.append(to);
    }
    out.append(text, pos);
    text = std::move(out);
  }
  return text;
}

std::vector<std::pair<std::string, std::string>> parse_log4j_event(std::string_view event) {
  const std::string level_attr = read_log4j_attribute(event, "level");
  std::string level = "info";
  if (level_attr == "WARN") level = "warn";
  else if (level_attr == "ERROR" || level_attr == "FATAL") level = "error";
  else if (level_attr == "DEBUG" || level_attr == "TRACE") level = "debug";

  const std::string logger = decode_xml_entities(read_log4j_attribute(event, "logger"));
  const std::string segment = logger.substr(logger.rfind('.') == std::string::npos ? 0 : logger.rfind('.') + 1);
  const std::string thread = decode_xml_entities(read_log4j_attribute(event, "thread"));
  std::string prefix = clock_text() + " [" + thread + "/" + level_attr + "]";
  if (!segment.empty()) prefix += " [" + segment + "]";

  std::vector<std::pair<std::string, std::string>> out;
  const std::string message = read_log4j_cdata(event, "Message").value_or("");
  const auto lines = split_option_lines(message);
  out.emplace_back(level, prefix + ": " + std::string(lines.empty() ? std::string_view() : lines.front()));
  for (std::size_t i = 1; i < lines.size(); ++i) out.emplace_back(level, std::string(lines[i]));
  if (auto throwable = read_log4j_cdata(event, "Throwable"))
    for (std::string_view line : split_option_lines(*throwable))
      if (!trim_ascii(line).empty()) out.emplace_back("error", std::string(line));
  return out;
}

void feed_live_log(const fs::path& game_folder, bool is_stderr, std::string_view line, LiveLogStore& store) {
  auto map = store.lock();
  if (map.poisoned()) return;
  auto it = map->find(game_folder.lexically_normal());
  if (it == map->end()) return;
  LiveGameLog& log = it->second;
  std::optional<std::string>& pending = is_stderr ? log.pending_stderr : log.pending_stdout;
  if (!pending) {
    if (skip_leading_space(line).starts_with(kEventStart)) {
      if (contains(line, kEventEnd)) push_parsed(log, line);
      else pending = std::string(line);
      return;
    }
    std::string level(log_line_level(line));
    if (is_stderr && level == "info") level = "warn";
    push_live_line(log, std::move(level), clock_text() + " " + std::string(line));
    return;
  }
  if (pending->size() <= kMaxPendingEventBytes) {
    pending->push_back('\n');
    pending->append(line);
  }
  if (contains(line, kEventEnd)) {
    const std::string event = std::move(*pending);
    pending.reset();
    push_parsed(log, event);
  }
}

void finish_live_log(const fs::path& game_folder, LiveLogStore& store) {
  auto map = store.lock();
  if (map.poisoned()) return;
  auto it = map->find(game_folder.lexically_normal());
  if (it == map->end()) return;
  LiveGameLog& log = it->second;
  for (auto* pending : {&log.pending_stdout, &log.pending_stderr}) {
    if (!*pending) continue;
    const std::string event = std::move(**pending);
    pending->reset();
    push_parsed(log, event);
  }
  log.running = false;
}

Json read_live_log(const fs::path& game_folder, std::uint64_t after, std::uint64_t run, LiveLogStore& store) {
  auto map = store.lock();
  if (map.poisoned()) return Json{{"lines", Json::array()}, {"next", after}, {"run", run}, {"running", false}};
  auto it = map->find(game_folder.lexically_normal());
  if (it == map->end())
    return Json{{"lines", Json::array()}, {"next", 0}, {"run", 0}, {"running", false}, {"empty", true}};
  const LiveGameLog& log = it->second;
  const std::uint64_t cursor = run == log.run ? after : 0;
  Json lines = Json::array();
  std::uint64_t next = 0;
  for (const LiveLogLine& line : log.lines) {
    if (line.n < cursor) continue;
    if (lines.size() == kLiveLogReplyLines) break;
    lines.push_back(Json{{"n", line.n}, {"level", line.level}, {"text", line.text}});
    next = line.n + 1;
  }
  if (lines.empty()) next = log.lines.empty() ? log.next : std::max(cursor, log.lines.front().n);
  return Json{{"lines", std::move(lines)}, {"next", next},           {"run", log.run},
              {"running", log.running},     {"restarted", run != log.run}};
}

}  // namespace tarvik
