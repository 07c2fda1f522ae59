#pragma once
// The file dialog of the window: pick a file to open, a name to save under, or a folder.
// Each question is answered exactly once, with the chosen path or nothing, from any thread;
// nothing waits for the user. The desktop's file chooser portal is asked first; without it a
// dialog of the toolkit opens on the window's thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik::app {

// One file type: its name as shown and its name patterns ("*.png").
struct FileTypeFilter {
  std::string name;
  std::vector<std::string> patterns;
  friend bool operator==(const FileTypeFilter&, const FileTypeFilter&) = default;
};

using DialogAnswer = std::function<void(std::optional<std::filesystem::path>)>;

enum class DialogKind { Open, Save, Folder };
struct DialogQuestion {
  DialogKind kind = DialogKind::Open;
  std::string title;
  std::string default_name;  // the save dialog's suggested name
  std::optional<FileTypeFilter> filter;
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  virtual void open_file(std::string title, std::optional<FileTypeFilter> filter, DialogAnswer answer) = 0;
  virtual void save_file(std::string title, std::string default_name, std::optional<FileTypeFilter> filter,
                         DialogAnswer answer) = 0;
  virtual void pick_folder(std::string title, DialogAnswer answer) = 0;
};

// The portal (org.freedesktop.portal.FileChooser on the session bus), else a non-native
// toolkit dialog, which needs the program's QApplication; without one the answer is nothing.
class DesktopFileDialogs final : public FileDialogs {
 public:
  void open_file(std::string title, std::optional<FileTypeFilter> filter, DialogAnswer answer) override;
  void save_file(std::string title, std::string default_name, std::optional<FileTypeFilter> filter,
                 DialogAnswer answer) override;
  void pick_folder(std::string title, DialogAnswer answer) override;
};

// For tests: keeps the questions; the test answers them.
class FakeFileDialogs final : public FileDialogs {
 public:
  void open_file(std::string title, std::optional<FileTypeFilter> filter, DialogAnswer answer) override;
  void save_file(std::string title, std::string default_name, std::optional<FileTypeFilter> filter,
                 DialogAnswer answer) override;
  void pick_folder(std::string title, DialogAnswer answer) override;

  std::vector<DialogQuestion> questions() const;
  // Answers the oldest open question; false when none is open.
  bool answer(std::optional<std::filesystem::path> path);

 private:
  mutable std::mutex mu_;
  std::vector<DialogQuestion> asked_;
  std::vector<DialogAnswer> open_;
};

// The local path of a "file://" address (percent escapes decoded); nothing for other
// addresses, another host than "" or "localhost", or a path that is not absolute.
std::optional<std::filesystem::path> path_of_file_uri(std::string_view uri);

}  // namespace tarvik::app
