#include "app/user_data.h"

namespace tarvik::app {

std::filesystem::path user_data_folder(const Environment& env, const KnownFolders& folders, const Flavor& flavor) {
  if (auto own = env.get("TARVIK_USER_DATA"); own && !own->empty()) return std::filesystem::path(*own);
  auto roaming = folders.roaming_app_data();
  if (!roaming) return std::filesystem::path(flavor.user_data);
  return *roaming / flavor.user_data;
}

std::filesystem::path user_data_folder() {
  SystemEnvironment env;
  KnownFolders folders;
  return user_data_folder(env, folders, current_flavor());
}

}  // namespace tarvik::app
