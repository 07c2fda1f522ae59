#include "pictures/picture_downloads.h"

#include <QImage>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <thread>

#include "pictures/qimage_pixels.h"
#include "tarvik/backend/content/content_download.h"
#include "tarvik/http/http_client.h"
#include "tarvik/ui/qt/images.h"

namespace tarvik::app {

std::optional<std::string> download_capped(const std::string& url, std::chrono::milliseconds timeout) {
  try {
    http::HttpPolicy policy;
    policy.https_only = true;  // every hop of a redirect, too
    policy.follow_redirects = true;
    policy.connect_timeout = timeout;
    policy.total_timeout = timeout;
    policy.user_agent = content::backend_user_agent();
    http::HttpClient client(std::move(policy));
    std::string body;
    bool capped = false;
    auto result = client.stream(http::get_request(url), [&](std::string_view chunk) {
      const std::size_t room = kPictureBodyCap - body.size();
      body.append(chunk.substr(0, room));
      if (body.size() < kPictureBodyCap) return true;
      capped = true;
      return false;  // the cap is reached: nothing more is read
    });
    if (!result) {
      // A stop at the cap is the sink's own doing, after a success status.
      if (capped && result.error().kind == http::HttpErrorKind::Aborted) return body;
      return std::nullopt;
    }
    if (!result.value().success()) return std::nullopt;
    return body;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::vector<FetchedPicture> download_pictures_batch(const std::vector<PictureFetch>& fetches,
                                                    std::chrono::milliseconds timeout) {
  std::vector<std::optional<std::string>> bodies(fetches.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < fetches.size(); i = next++) {
      try {
        auto body = download_capped(fetches[i].url, timeout);
        if (body && body->size() <= kMaxPictureBytes) bodies[i] = std::move(body);
      } catch (...) {
        // An unexpected failure drops this entry only.
      }
    }
  };
  const std::size_t threads = std::min(fetches.size(), kMaxParallelPictureDownloads);
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(work);
  for (auto& t : pool) t.join();
  std::vector<FetchedPicture> out;
  for (std::size_t i = 0; i < fetches.size(); ++i)
    if (bodies[i]) out.push_back(FetchedPicture{fetches[i].key, std::move(*bodies[i])});
  return out;
}

std::vector<FetchedPicture> fetch_pictures(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<PictureFetch> fetches;
  fetches.reserve(pairs.size());
  for (const auto& [key, url] : pairs) fetches.push_back(PictureFetch{url, key});
  return download_pictures_batch(fetches);
}

std::optional<ui::Image> decode_picture_within(std::string bytes, std::uint32_t max_width) {
  auto decoded = ui::qt::decode_image(ui::Image::from_bytes(std::move(bytes)));
  if (decoded.status != ui::qt::DecodedImage::Status::Ok || decoded.image.isNull()) return std::nullopt;
  QImage image = std::move(decoded.image);
  if (max_width > 0 && static_cast<std::uint32_t>(image.width()) > max_width) {
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<double>(image.height()) * max_width /
                                                           image.width())));
    image = image.scaled(static_cast<int>(max_width), h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return rgba_image(image);
}

std::vector<BatchPicture> load_picture_batch(const std::vector<std::string>& keys, std::uint32_t max_width) {
  std::vector<BatchPicture> out;
  if (keys.empty()) return out;
  std::vector<PictureFetch> batch;
  batch.reserve(keys.size());
  for (const auto& k : keys) batch.push_back(PictureFetch{k, k});
  const auto fetched = download_pictures_batch(batch);
  for (const auto& key : keys) {
    BatchPicture entry{key, std::nullopt};
    auto it = std::find_if(fetched.begin(), fetched.end(), [&](const FetchedPicture& f) { return f.key == key; });
    if (it != fetched.end()) entry.picture = decode_picture_within(it->bytes, max_width);
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace tarvik::app
