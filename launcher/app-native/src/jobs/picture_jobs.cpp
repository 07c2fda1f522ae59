#include "jobs/picture_jobs.h"

namespace tarvik::app {

ui::Task fetch_pictures_task(std::vector<std::pair<std::string, std::string>> pairs, PictureDownloadsMessage done) {
  return ui::Task::perform([pairs = std::move(pairs), done = std::move(done)] { return done(fetch_pictures(pairs)); });
}

ui::Task picture_batch_task(std::vector<std::string> keys, std::uint32_t max_width, PictureBatchMessage done) {
  return ui::Task::perform([keys = std::move(keys), max_width, done = std::move(done)] {
    return done(load_picture_batch(keys, max_width));
  });
}

}  // namespace tarvik::app
