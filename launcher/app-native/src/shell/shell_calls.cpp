#include "shell/shell_calls.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <cstdlib>
#include <thread>

#include "bridge/backend_cell.h"
#include "startup/startup_marks.h"
#include "tarvik/platform/path_guard.h"
#include "tarvik/platform/process.h"
#include "tarvik/private_environment.h"
#include "tarvik/url.h"

extern char** environ;

namespace tarvik::app {

namespace fs = std::filesystem;

namespace {

constexpr int kFileManagerTimeoutMs = 5000;

bool env_is(const char* name, std::string_view value) {
  const char* v = std::getenv(name);
  return v != nullptr && value == v;
}

bool is_absolute_text(std::string_view text) { return !text.empty() && text.front() == '/'; }

void reap_started(Result<int, IoError> started) {
  if (started.ok()) (void)reap_child(*started);
}

bool file_manager_shows(const fs::path& file) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                     QStringLiteral("/org/freedesktop/FileManager1"),
                                     QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{QString::fromStdString(file_uri(file))} << QString();
  const QDBusMessage reply = bus.call(call, QDBus::Block, kFileManagerTimeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

bool test_drive_mode() { return env_is("TARVIK_DRIVE", "1"); }

std::vector<std::string> desktop_program_environment() {
  std::vector<std::string> out;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    if (!is_private_environment_entry(*e)) out.emplace_back(*e);
  return out;
}

std::optional<fs::path> find_on_path(std::string_view name, std::string_view search_path) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  while (true) {
    const auto colon = search_path.find(':');
    const std::string_view folder = search_path.substr(0, colon);
    if (is_absolute_text(folder)) {
      fs::path candidate = fs::path(std::string(folder)) / std::string(name);
      struct stat st {};
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    search_path.remove_prefix(colon + 1);
  }
}

std::string file_uri(const fs::path& absolute) {
  std::string out = "file://";
  for (const auto& part : absolute.relative_path()) {
    out += '/';
    out += percent_encode(part.string());
  }
  if (out.size() == 7) out += '/';
  return out;
}

Result<int, IoError> start_desktop_opener(const std::string& target) {
  const char* search = std::getenv("PATH");
  auto opener = find_on_path("xdg-open", search ? search : "");
  if (!opener) return fail(IoError::from_errno(ENOENT, "xdg-open is not installed"));
  ChildCommand command;
  command.program = *opener;
  command.arguments = {target};
  command.environment = desktop_program_environment();
  command.stdin_mode = ChildStream::Null;
  command.stdout_mode = ChildStream::Null;
  command.stderr_mode = ChildStream::Null;
  auto child = spawn_child(command);
  if (!child.ok()) return child.failure();
  return static_cast<int>(child->pid);
}

void run_explorer(const fs::path& path) { reap_started(start_desktop_opener(path.string())); }

void open_url_with_shell(const std::string& link) { reap_started(start_desktop_opener(link)); }

void open_in_notepad(const fs::path& document) { reap_started(start_desktop_opener(document.string())); }

void show_file_in_folder(const fs::path& file) {
  if (file_manager_shows(file)) return;
  const fs::path folder = file.parent_path().empty() ? file : file.parent_path();
  run_explorer(folder);
}

void run_explorer_with_args(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return;
  constexpr std::string_view kSelect = "/select,";
  std::string_view argument = arguments.front();
  if (argument.starts_with(kSelect)) {
    argument.remove_prefix(kSelect.size());
    if (is_absolute_text(argument)) show_file_in_folder(fs::path(std::string(argument)));
    return;
  }
  if (is_absolute_text(argument)) run_explorer(fs::path(std::string(argument)));
}

bool run_detached(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
    return true;
  } catch (...) {
    return false;
  }
}

bool open_link(std::string_view link) {
  if (!link.starts_with("https://")) return false;
  for (unsigned char c : link)
    if (c <= 0x20 || c == 0x7f) return false;
  const auto url = parse_url(link);
  if (!url || url->scheme != "https" || url->host.empty()) return false;
  if (test_drive_mode()) {
    write_drive_log("opened " + std::string(link));
    return true;
  }
  return run_detached([text = std::string(link)] { open_url_with_shell(text); });
}

bool open_in_explorer(const fs::path& path, const std::optional<fs::path>& home) {
  if (!home) return false;
  const auto canonical = canonical_path_plain(path);
  if (!canonical) return false;
  const std::string key = path_key_text(*canonical);
  bool inside = false;
  for (const fs::path& root : {*home, *home / "logs"}) {
    const auto canonical_root = canonical_path_plain(root);
    if (canonical_root && path_key_within(key, path_key_text(*canonical_root))) {
      inside = true;
      break;
    }
  }
  if (!inside) return false;
  if (test_drive_mode()) {
    write_drive_log("opened " + canonical->string());
    return true;
  }
  return run_detached([target = *canonical] { run_explorer(target); });
}

bool open_in_explorer(const fs::path& path) {
  const BackendSlotValue slot = process_backend_cell().wait();
  if (!slot.handle) return false;
  return open_in_explorer(path, copy_backend_home(*slot.handle));
}

void start_explorer(std::vector<std::string> arguments) {
  if (test_drive_mode()) return;
  const char* tour = std::getenv("TARVIK_NATIVE_TOUR");
  if (tour != nullptr && *tour != '\0') return;
  (void)run_detached([arguments = std::move(arguments)] { run_explorer_with_args(arguments); });
}

void reveal_in_explorer(fs::path file) {
  if (!is_absolute_text(file.native())) return;
  (void)run_detached([file = std::move(file)] { show_file_in_folder(file); });
}

void open_document(fs::path document) {
  if (!is_absolute_text(document.native())) return;
  (void)run_detached([document = std::move(document)] { open_in_notepad(document); });
}

}  // namespace tarvik::app
