// The config editor's file tasks: one message each, with the asked path, and the task's own
// outcome when the job fails to finish.
#include "shell/file_tasks.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/messages.h"
#include "i18n/translation.h"

namespace tarvik::app {
namespace {

template <class T>
T run_task(const ui::Task& task) {
  EXPECT_NE(task.job(), nullptr);
  ui::Message m = (*task.job())();
  const T* payload = m.get<T>();
  EXPECT_NE(payload, nullptr);
  return payload ? *payload : T{};
}

template <class T>
std::function<ui::Message(T)> as_message() {
  return [](T value) { return ui::Message(AppMsg::Noop, std::move(value)); };
}

TEST(FileTasks, AJobThatFailsToFinishGivesTheTasksOwnOutcome) {
  auto listed = run_task<FolderListed>(read_folder_task(
      "config/sub", []() -> JobOutcome<std::vector<FolderEntry>> { throw std::runtime_error("boom"); },
      as_message<FolderListed>()));
  EXPECT_EQ(listed.folder, "config/sub");
  ASSERT_FALSE(listed.entries.ok());
  EXPECT_EQ(listed.entries.error(), "The folder couldn't be read.");

  auto recycled = run_task<FileRecycled>(
      recycle_file_task("/p/config/a.txt", []() -> bool { throw 1; }, as_message<FileRecycled>()));
  EXPECT_FALSE(recycled.moved);
  EXPECT_EQ(recycled.file, "/p/config/a.txt");

  auto read = run_task<FileRead>(read_file_task(
      "config/a.txt", []() -> JobOutcome<std::string> { throw 1; }, as_message<FileRead>()));
  EXPECT_EQ(read.file, "config/a.txt");
  ASSERT_FALSE(read.text.ok());
  EXPECT_EQ(read.text.error(), "The file couldn't be read.");
}

TEST(FileTasks, JobResultsAndTheirOwnSentencesPassUnchanged) {
  auto listed = run_task<FolderListed>(read_folder_task(
      "config", [] { return JobOutcome<std::vector<FolderEntry>>(std::vector<FolderEntry>{{"a.txt", 3, 0, false}}); },
      as_message<FolderListed>()));
  ASSERT_TRUE(listed.entries.ok());
  EXPECT_EQ(listed.entries->at(0).name, "a.txt");

  auto read = run_task<FileRead>(read_file_task(
      "config/a.jar", []() -> JobOutcome<std::string> { return fail(std::string("This file isn't text.")); },
      as_message<FileRead>()));
  EXPECT_EQ(read.text.error(), "This file isn't text.");

  auto recycled = run_task<FileRecycled>(recycle_file_task("/p/a.txt", [] { return true; }, as_message<FileRecycled>()));
  EXPECT_TRUE(recycled.moved);
}

TEST(FileTasks, AFailedSaveSpeaksTheCurrentLanguage) {
  const auto german = parse_language_code("de");
  ASSERT_TRUE(german);
  const std::string saved_document(translation_document(*german));
  replace_translation_document(*german, R"({"The file couldn't be saved.": "Die Datei konnte nicht gespeichert werden."})");
  const std::size_t before = current_language();
  set_current_language(*german);
  auto saved =
      run_task<FileSaved>(save_file_task([]() -> JobOutcome<Json> { throw 1; }, as_message<FileSaved>()));
  set_current_language(before);
  replace_translation_document(*german, saved_document);
  ASSERT_FALSE(saved.saved.ok());
  EXPECT_EQ(saved.saved.error(), "Die Datei konnte nicht gespeichert werden.");
}

}  // namespace
}  // namespace tarvik::app
