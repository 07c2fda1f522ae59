#pragma once
// The config editor's file tasks: each runs its job on the blocking pool and answers with
// exactly one message carrying the path it was started with. A job that fails to finish (it
// throws) gives the task's own outcome: a sentence in the current language, or "not moved".
// Errors the job itself finds arrive as its own sentence, unchanged.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "replies/content_records.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"
#include "tarvik/ui/message.h"
#include "tarvik/ui/task.h"

namespace tarvik::app {

inline constexpr std::string_view kFolderUnreadable = "The folder couldn't be read.";
inline constexpr std::string_view kFileUnreadable = "The file couldn't be read.";
inline constexpr std::string_view kFileUnsaved = "The file couldn't be saved.";

// A job's outcome: its value, or one sentence for the user.
template <class T>
using JobOutcome = Result<T, std::string>;

struct FolderListed {
  std::string folder;
  JobOutcome<std::vector<FolderEntry>> entries = std::vector<FolderEntry>{};
};
struct FileRecycled {
  bool moved = false;
  std::string file;
};
struct FileRead {
  std::string file;
  JobOutcome<std::string> text = std::string();
};
struct FileSaved {
  JobOutcome<Json> saved = Json();
};

ui::Task read_folder_task(std::string folder, std::function<JobOutcome<std::vector<FolderEntry>>()> job,
                          std::function<ui::Message(FolderListed)> into);
ui::Task recycle_file_task(std::string file, std::function<bool()> job, std::function<ui::Message(FileRecycled)> into);
ui::Task read_file_task(std::string file, std::function<JobOutcome<std::string>()> job,
                        std::function<ui::Message(FileRead)> into);
ui::Task save_file_task(std::function<JobOutcome<Json>()> job, std::function<ui::Message(FileSaved)> into);

}  // namespace tarvik::app
