#pragma once
// The player's own Home picture: chosen with the open-file dialog, copied into the data
// folder as a JPEG of at most 2560 x 1600 named "home-<milliseconds>.jpg" (the copies
// before it removed), and applied to the settings when it arrives.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/app.h"
#include "jobs/job_frame.h"
#include "shell/file_dialog.h"

namespace tarvik::app {

inline constexpr const char* kPickBackgroundJob = "pick_background_picture";
inline constexpr int kHomePictureMaxWidth = 2560;
inline constexpr int kHomePictureMaxHeight = 1600;

// The size a picture is stored at: its own when it fits, else the largest that fits,
// keeping its proportions (each side rounded, at least 1).
std::pair<int, int> home_picture_size(int width, int height);

// Copies the picture (read by its content, whatever its name says) into
// `home`/backgrounds; the stored file's path, or nothing when it could not be read or
// written. The file is written whole under a temporary name first.
std::optional<std::filesystem::path> save_home_background(const std::filesystem::path& picked,
                                                          const std::filesystem::path& home, std::int64_t now_ms);

// The dialog's title and filter in the current language.
DialogQuestion home_picture_question();

// The body of the picking job: asks `dialogs`, waits for the answer, then copies the
// picture into the back end's home folder (`home_folder`, asked once, after the dialog).
// The path as text, or null.
Json pick_home_picture(FileDialogs& dialogs, const std::function<std::optional<std::filesystem::path>()>& home_folder,
                       Clock& clock);
void add_home_picture_job(JobTable& table, FileDialogs& dialogs);

// `BackgroundPicked`: a path is stored as "ui:backgroundFile" and "ui:background" becomes
// "own"; nothing leaves both settings alone.
AppTask handle_background_picked(App& app, const Message& message);

}  // namespace tarvik::app
