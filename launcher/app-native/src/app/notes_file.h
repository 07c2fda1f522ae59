#pragma once
// The notification centre's notes on disk: `notifications.json` in the user-data folder.
// The window reads it once at start and writes it again after an update that changed the
// notes; writes run off the window's thread, one at a time, and the newest document wins.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/toasts.h"
#include "tarvik/json_io.h"

namespace tarvik::app {

inline constexpr std::size_t kNotesLookedAt = 200;
inline constexpr std::size_t kNoteTitleChars = 200;
inline constexpr std::size_t kNoteBodyChars = 2000;

// The icon of a word of the file, none for an unknown word.
std::optional<std::uint8_t> note_icon_of_word(std::string_view word);
// The word the file uses for an icon; empty for icons without one.
std::string_view note_icon_word(std::uint8_t icon);

// The notes of a file's text, in file order: at most 200 elements are looked at (skipped
// ones count), titles keep 200 characters and bodies 2,000. Anything unreadable gives none.
std::vector<NotificationNote> read_notes_text(std::string_view text);
// The same, read from the folder's notifications.json; a missing file gives none.
std::vector<NotificationNote> read_notes_file(const std::filesystem::path& folder);

// The compact text written for the notes, newest first as the list holds them.
std::string notes_document(const std::deque<NotificationNote>& notes);

// Hands the document to the writer thread: the folder's notifications.json is replaced
// through notifications.json.tmp. Saves made while one is written wait, and only the
// newest of them is written. Errors are dropped.
void save_notes_file(std::filesystem::path folder, std::string document);
// Waits until every handed-over document is written (tests and shutdown).
void wait_for_notes_writes();

}  // namespace tarvik::app
