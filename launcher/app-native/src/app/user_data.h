#pragma once
// The launcher's per-user folder: the notes of the notification centre and the other
// small files of the window live there.
#include <filesystem>

#include "startup/flavor.h"
#include "tarvik/platform/known_folders.h"

namespace tarvik::app {

// TARVIK_USER_DATA when it is set and not empty, unchanged; otherwise the roaming
// application data folder (the config folder here) joined with the flavour's folder name,
// or that name alone when there is no such folder. Nothing is created.
std::filesystem::path user_data_folder(const Environment& env, const KnownFolders& folders, const Flavor& flavor);
// The same for this process's environment and flavour, worked out anew on every call.
std::filesystem::path user_data_folder();

}  // namespace tarvik::app
