#pragma once
// Picture jobs of the pages, run on the blocking pool so that neither the downloads nor the
// decoding happen on the window's thread: the icons of search results (key and address
// pairs, bytes back as they came) and batches of pictures decoded and scaled down to a
// width limit. Each page names the message its result arrives in.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pictures/picture_downloads.h"
#include "tarvik/ui/task.h"

namespace tarvik::app {

using PictureDownloadsMessage = std::function<ui::Message(std::vector<FetchedPicture>)>;
using PictureBatchMessage = std::function<ui::Message(std::vector<BatchPicture>)>;

// Every (key, address) pair fetched; the result lists the successes in input order.
ui::Task fetch_pictures_task(std::vector<std::pair<std::string, std::string>> pairs, PictureDownloadsMessage done);
// One entry per key, in order, each picture at most `max_width` wide (the pages use 1,280 and 900).
ui::Task picture_batch_task(std::vector<std::string> keys, std::uint32_t max_width, PictureBatchMessage done);

}  // namespace tarvik::app
