#include "shell/file_tasks.h"

#include "i18n/translation.h"

namespace tarvik::app {

namespace {

// The job's outcome, or the sentence (in the current language) when the job throws.
template <class T>
JobOutcome<T> outcome_of(const std::function<JobOutcome<T>()>& job, std::string_view sentence) noexcept {
  try {
    return job();
  } catch (...) {
    return fail(translate_to_string(sentence));
  }
}

}  // namespace

ui::Task read_folder_task(std::string folder, std::function<JobOutcome<std::vector<FolderEntry>>()> job,
                          std::function<ui::Message(FolderListed)> into) {
  return ui::Task::perform([folder = std::move(folder), job = std::move(job), into = std::move(into)] {
    return into(FolderListed{folder, outcome_of(job, kFolderUnreadable)});
  });
}

ui::Task recycle_file_task(std::string file, std::function<bool()> job, std::function<ui::Message(FileRecycled)> into) {
  return ui::Task::perform([file = std::move(file), job = std::move(job), into = std::move(into)] {
    bool moved = false;
    try {
      moved = job();
    } catch (...) {
      moved = false;
    }
    return into(FileRecycled{moved, file});
  });
}

ui::Task read_file_task(std::string file, std::function<JobOutcome<std::string>()> job,
                        std::function<ui::Message(FileRead)> into) {
  return ui::Task::perform([file = std::move(file), job = std::move(job), into = std::move(into)] {
    return into(FileRead{file, outcome_of(job, kFileUnreadable)});
  });
}

ui::Task save_file_task(std::function<JobOutcome<Json>()> job, std::function<ui::Message(FileSaved)> into) {
  return ui::Task::perform(
      [job = std::move(job), into = std::move(into)] { return into(FileSaved{outcome_of(job, kFileUnsaved)}); });
}

}  // namespace tarvik::app
