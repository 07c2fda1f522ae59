#pragma once
// Pictures fetched from the network: one capped HTTPS download, a batch of them fetched
// side by side, and a batch decoded and scaled down to a width limit off the window's
// thread.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tarvik/ui/renderer.h"

namespace tarvik::app {

// The largest picture accepted; one more byte is read so that a larger body can be told
// apart from one at the limit.
inline constexpr std::size_t kMaxPictureBytes = 3'000'000;
inline constexpr std::size_t kPictureBodyCap = kMaxPictureBytes + 1;
inline constexpr std::chrono::milliseconds kPictureDownloadTimeout{15'000};
// Downloads of one batch running at the same time.
inline constexpr std::size_t kMaxParallelPictureDownloads = 24;

// One HTTPS GET with the launcher's user agent, following redirects that stay on HTTPS:
// the body (at most 3,000,001 bytes) of a 2xx answer, nothing for any failure.
std::optional<std::string> download_capped(const std::string& url,
                                           std::chrono::milliseconds timeout = kPictureDownloadTimeout);

struct PictureFetch {
  std::string url;
  std::string key;  // handed back unchanged
};
struct FetchedPicture {
  std::string key;
  std::string bytes;
};
// Every entry fetched, at most 24 at once; the successes in input order. A body over
// 3,000,000 bytes counts as failed.
std::vector<FetchedPicture> download_pictures_batch(const std::vector<PictureFetch>& fetches,
                                                    std::chrono::milliseconds timeout = kPictureDownloadTimeout);

// The body of the icon download job: (key, address) pairs in, the downloaded pictures out.
std::vector<FetchedPicture> fetch_pictures(const std::vector<std::pair<std::string, std::string>>& pairs);

struct BatchPicture {
  std::string key;
  std::optional<ui::Image> picture;  // RGBA, at most `max_width` wide
};
// Each key's picture fetched (the key is its address), decoded through the capped decoder
// and scaled down to `max_width` keeping its proportions; one entry per key, in order.
std::vector<BatchPicture> load_picture_batch(const std::vector<std::string>& keys, std::uint32_t max_width);
// The decoding half of the batch, for bytes already fetched.
std::optional<ui::Image> decode_picture_within(std::string bytes, std::uint32_t max_width);

}  // namespace tarvik::app
