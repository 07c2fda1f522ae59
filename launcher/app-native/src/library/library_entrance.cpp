#include "library/library_entrance.h"

#include <chrono>
#include <optional>

#include "library/library_model.h"

namespace tarvik::app {

float library_entrance(const App& app, std::uint64_t k) {
  const ViewRecords& r = app.view_records;
  std::optional<double> seconds;
  if (r.switched_at && r.switch_page == Page::Library && app.nav.page == Page::Library)
    seconds = std::chrono::duration<double>(app.now() - *r.switched_at).count();
  return intro_stagger_progress(seconds, k);
}

}  // namespace tarvik::app
