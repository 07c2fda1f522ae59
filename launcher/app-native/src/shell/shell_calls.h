#pragma once
// Handing links, folders and documents to the desktop's own programs. Every call checks what
// it hands on, returns at once and starts the program on a short-lived thread of its own that
// waits for it, so no finished child stays behind. The programs are started without a shell,
// found on PATH at each call, and never see the back end's token.
//
// In the automated test drive (TARVIK_DRIVE exactly "1") nothing is started; `open_link` and
// `open_in_explorer` write "opened <what>" to the drive log instead.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/io_error.h"
#include "tarvik/result.h"

namespace tarvik::app {

// TARVIK_DRIVE is exactly "1", read at this call.
bool test_drive_mode();

// The launcher's environment ("NAME=value" entries) without the variables that belong to the
// launcher alone: the back end's token and the others a started program must not inherit.
std::vector<std::string> desktop_program_environment();

// The first regular, executable `name` in the absolute folders of `search_path` (a PATH text).
std::optional<std::filesystem::path> find_on_path(std::string_view name, std::string_view search_path);

// "file://" and the absolute path with every component percent-encoded.
std::string file_uri(const std::filesystem::path& absolute);

// Starts the desktop's opener (xdg-open on PATH) with `target` as its one argument and answers
// the started process id; the caller reaps it.
Result<int, IoError> start_desktop_opener(const std::string& target);

// The bodies that run on the starting threads; each reaps the process it started.
void run_explorer(const std::filesystem::path& path);
void run_explorer_with_args(const std::vector<std::string>& arguments);
void open_url_with_shell(const std::string& link);
void open_in_notepad(const std::filesystem::path& document);
// Asks the desktop's file manager (org.freedesktop.FileManager1.ShowItems on the session bus)
// to show the file selected; without that service the opener shows the file's folder.
void show_file_in_folder(const std::filesystem::path& file);

// Runs `body` on a new detached thread; false when no thread could be made.
bool run_detached(std::function<void()> body);

// Opens an https link in the browser: only text that begins with the eight bytes "https://",
// holds no space or control character and parses as an address with a host. False when
// refused (nothing started or logged).
bool open_link(std::string_view link);

// Shows a folder or file of the launcher's data folder: `path` must resolve (links followed)
// to the home folder, its "logs" folder, or something inside either; letter case counts.
// Without a home folder, false.
bool open_in_explorer(const std::filesystem::path& path, const std::optional<std::filesystem::path>& home);
// The same with the back end's home folder, waiting while the back end starts.
bool open_in_explorer(const std::filesystem::path& path);

// One argument, a path or "/select," followed by a path, both absolute; anything else starts
// nothing. Nothing in the test drive or while TARVIK_NATIVE_TOUR is set and not empty.
void start_explorer(std::vector<std::string> arguments);

// Shows an absolute file path selected in its folder, also when the file is gone.
void reveal_in_explorer(std::filesystem::path file);

// Opens an absolute document path with the desktop's editor for it.
void open_document(std::filesystem::path document);

}  // namespace tarvik::app
