#include "tarvik/backend/profiles/profile_trash.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "tarvik/backend/profiles/profile_store.h"
#include "tarvik/clock.h"
#include "tarvik/platform/file_ops.h"
#include "tarvik/platform/storage.h"

namespace tarvik {

namespace fs = std::filesystem;

bool trash_content_file(const fs::path& profile_dir, std::string_view folder, std::string_view item) {
  fs::path item_path = profile_dir / std::string(folder) / std::string(item);
  struct stat st {};
  if (::lstat(item_path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  // The trash lies inside the profile; a link on the way would carry the item elsewhere.
  fs::path state_dir = profile_dir / "tarvik";
  fs::path trash = state_dir / "trash";
  if (!ensure_dir(trash)) return false;
  const std::string stamp = std::to_string(default_clock().unix_millis());
  for (int n = 0; n < 100; ++n) {
    fs::path entry = trash / (stamp + "-" + std::to_string(n));
    if (entry_exists(entry)) continue;
    // Made exclusively, so two moves at the same moment never share an entry.
    if (::mkdir(entry.c_str(), 0755) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    bool written = false;
    {
      FileOps& ops = system_file_ops();
      auto from = ops.create_new(entry / "from");
      written = from && ops.write_all(from->get(), folder.data(), folder.size());
    }
    if (written && ::rename(item_path.c_str(), (entry / fs::path(std::string(item)).filename()).c_str()) == 0)
      return true;
    (void)remove_folder_tree(entry);
    return false;
  }
  return false;
}

}  // namespace tarvik
