#include "app/notes_file.h"

#include <array>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include "tarvik/atomic_file.h"
#include "tarvik/text.h"
#include "theme/appearance.h"

namespace tarvik::app {
namespace {

struct IconWord {
  std::string_view word;
  std::uint8_t icon;
};
constexpr std::array<IconWord, 12> kIconWords{{{"friends", 5},
                                                {"addfriend", 35},
                                                {"chat", 22},
                                                {"download", 19},
                                                {"sparkle", 28},
                                                {"mods", 2},
                                                {"play", 11},
                                                {"rotate", 30},
                                                {"shield", 18},
                                                {"events", 6},
                                                {"close", 20},
                                                {"check", 17}}};

constexpr std::array<std::string_view, 4> kKindWords{"error", "warning", "success", "info"};
constexpr std::array<std::string_view, 5> kTopicWords{"online", "requests", "messages", "game", "other"};

std::optional<ToastKind> kind_of_word(std::string_view w) {
  for (std::size_t i = 0; i < kKindWords.size(); ++i)
    if (kKindWords[i] == w) return static_cast<ToastKind>(i);
  return std::nullopt;
}

NotificationTopic topic_of_word(std::string_view w) {
  for (std::size_t i = 0; i + 1 < kTopicWords.size(); ++i)
    if (kTopicWords[i] == w) return static_cast<NotificationTopic>(i);
  return NotificationTopic::Other;
}

std::uint8_t default_icon(std::optional<ToastKind> kind) {
  if (!kind) return 10;
  switch (*kind) {
    case ToastKind::Error: return 20;
    case ToastKind::Warning: return 43;
    case ToastKind::Success: return 17;
    case ToastKind::Info: return 10;
  }
  return 10;
}

constexpr ColorPair kSuccessPair{0x4fbf6a, 0x217037};

ui::Color note_tint(std::optional<ToastKind> kind, NotificationTopic topic) {
  if (!kind) {
    const bool friendly = topic == NotificationTopic::Online || topic == NotificationTopic::Requests;
    return friendly ? resolve_pair(kSuccessPair) : accent_strong_color();
  }
  switch (*kind) {
    case ToastKind::Error: return resolve_pair({0xdf676b, 0xb43339});
    case ToastKind::Warning: return resolve_pair({0xe3b341, 0x815c00});
    case ToastKind::Success: return resolve_pair(kSuccessPair);
    case ToastKind::Info: break;
  }
  return accent_strong_color();
}

std::string first_chars(std::string_view text, std::size_t count) {
  std::u32string chars = utf8_decode_lossy(text);
  if (chars.size() > count) chars.resize(count);
  return utf8_encode(chars);
}

std::optional<NotificationNote> read_note(const Json& item) {
  if (!item.is_object()) return std::nullopt;
  auto title = item.find("title");
  auto when = item.find("when");
  if (title == item.end() || !title->is_string() || when == item.end() || !json_is_unsigned_integer(*when))
    return std::nullopt;
  NotificationNote note;
  note.title = first_chars(title->get_ref<const std::string&>(), kNoteTitleChars);
  note.time_ms = when->get<std::uint64_t>();
  if (auto kind = json_text(item, "kind")) note.kind = kind_of_word(*kind);
  if (auto topic = json_text(item, "topic")) note.topic = topic_of_word(*topic);
  std::optional<std::uint8_t> icon;
  if (auto word = json_text(item, "icon")) icon = note_icon_of_word(*word);
  note.icon = icon.value_or(default_icon(note.kind));
  if (auto body = json_text(item, "body")) note.body = first_chars(*body, kNoteBodyChars);
  auto read = item.find("read");
  note.read = read == item.end() || !read->is_boolean() || read->get<bool>();
  const ClassifiedColor tint = classify_theme_color(note_tint(note.kind, note.topic));
  note.colour = tint.color;
  note.role = tint.role;
  return note;
}

// The one writer: documents handed over while it writes replace each other.
struct NotesWriter {
  std::mutex lock;
  std::condition_variable idle;
  std::optional<std::pair<std::filesystem::path, std::string>> next;
  bool running = false;
};

NotesWriter& writer() {
  static NotesWriter* w = new NotesWriter;  // lives past static destruction for late writes
  return *w;
}

void write_notes(const std::filesystem::path& folder, const std::string& document) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const auto tmp = folder / "notifications.json.tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out << document;
    out.flush();
    if (!out) return;
  }
  std::filesystem::rename(tmp, folder / "notifications.json", ec);
}

void run_writer() {
  NotesWriter& w = writer();
  std::unique_lock guard(w.lock);
  while (w.next) {
    auto [folder, document] = std::move(*w.next);
    w.next.reset();
    guard.unlock();
    write_notes(folder, document);
    guard.lock();
  }
  w.running = false;
  w.idle.notify_all();
}

}  // namespace

std::optional<std::uint8_t> note_icon_of_word(std::string_view word) {
  for (const IconWord& w : kIconWords)
    if (w.word == word) return w.icon;
  return std::nullopt;
}

std::string_view note_icon_word(std::uint8_t icon) {
  for (const IconWord& w : kIconWords)
    if (w.icon == icon) return w.word;
  return {};
}

std::vector<NotificationNote> read_notes_text(std::string_view text) {
  std::vector<NotificationNote> notes;
  auto doc = parse_json(text);
  if (!doc || !doc->is_object()) return notes;
  auto list = doc->find("notes");
  if (list == doc->end() || !list->is_array()) return notes;
  std::size_t looked = 0;
  for (const Json& item : *list) {
    if (looked++ == kNotesLookedAt) break;
    if (auto note = read_note(item)) notes.push_back(std::move(*note));
  }
  return notes;
}

std::vector<NotificationNote> read_notes_file(const std::filesystem::path& folder) {
  std::ifstream in(folder / "notifications.json", std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return read_notes_text(text.str());
}

std::string notes_document(const std::deque<NotificationNote>& notes) {
  Json list = Json::array();
  for (const NotificationNote& n : notes) {
    const auto topic = static_cast<std::size_t>(n.topic);
    list.push_back(Json{{"body", n.body},
                        {"icon", std::string(note_icon_word(n.icon))},
                        {"kind", n.kind ? std::string(kKindWords[static_cast<std::size_t>(*n.kind)]) : std::string()},
                        {"read", n.read},
                        {"title", n.title},
                        {"topic", std::string(kTopicWords[topic < kTopicWords.size() ? topic : 4])},
                        {"when", n.time_ms}});
  }
  // Json keeps members sorted by name, which is the order the file wants.
  return to_compact(Json{{"notes", std::move(list)}, {"v", 1}});
}

void save_notes_file(std::filesystem::path folder, std::string document) {
  NotesWriter& w = writer();
  std::lock_guard guard(w.lock);
  w.next.emplace(std::move(folder), std::move(document));
  if (w.running) return;
  w.running = true;
  std::thread(run_writer).detach();
}

void wait_for_notes_writes() {
  NotesWriter& w = writer();
  std::unique_lock guard(w.lock);
  w.idle.wait(guard, [&] { return !w.running; });
}

}  // namespace tarvik::app
