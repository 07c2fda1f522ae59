#include "tarvik/backend/content/live_request.h"

#include "tarvik/backend/content/live_change.h"

namespace tarvik::content {

Result<Json> send_live_request(const std::filesystem::path& profile_dir, Json change) {
  return record_live_change(profile_dir, std::move(change));
}

}  // namespace tarvik::content
