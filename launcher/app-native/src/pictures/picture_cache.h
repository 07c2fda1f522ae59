#pragma once
// The process-wide picture caches the views lean on while they are built on every frame:
// whether a picture file exists (asked of the disk at most every five seconds per path),
// pictures rendered at an exact pixel size with rounded corners (made by up to three
// "tarvik-pictures" workers, 96 MiB at most), the four most recently decoded large
// pictures, and the one notifier that tells the window a picture is ready.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tarvik/ui/message.h"
#include "tarvik/ui/renderer.h"
#include "tarvik/ui/subscription.h"

namespace tarvik::app {

// True when the path's metadata can be read. An answer is kept for 5 seconds of the
// process-wide monotonic clock; the map is emptied when it holds more than 512 paths.
bool file_exists_cached(const std::filesystem::path& path);
std::size_t file_exists_cache_size();
void reset_file_exists_cache();

// Corner radii in pixels: top-left, top-right, bottom-right, bottom-left.
using CornerRadii = std::array<float, 4>;

struct FittedPictureKey {
  ui::Image::Source kind = ui::Image::Source::Rgba;
  std::uint64_t source = 0;  // the handle's identifier
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::array<std::uint32_t, 4> radii{};  // hundredths of a pixel, saturated
  std::uint8_t sharp = 0;
  friend bool operator==(const FittedPictureKey&, const FittedPictureKey&) = default;
};
struct FittedPictureKeyHash {
  std::size_t operator()(const FittedPictureKey& k) const;
};
FittedPictureKey fitted_picture_key(const ui::Image& source, std::uint32_t width, std::uint32_t height,
                                    const CornerRadii& radii, bool sharp);

// The largest side a fitted picture is rendered at.
inline constexpr std::uint32_t kMaxFittedSide = 4096;
inline constexpr std::uint64_t kFittedPictureBudget = 100'663'296;  // 96 MiB
inline constexpr std::uint64_t kFailedPictureBytes = 64;
inline constexpr int kMaxPictureWorkers = 3;

// Stored results, least recently used out once the total passes the budget; the last
// entry always stays.
class FittedPictureCache {
 public:
  explicit FittedPictureCache(std::uint64_t budget = kFittedPictureBudget) : budget_(budget) {}
  struct Entry {
    std::optional<ui::Image> picture;  // empty: the rendering failed
    std::uint64_t bytes = 0;
    std::uint64_t stamp = 0;
  };
  // A hit renews the entry's stamp.
  const Entry* find(const FittedPictureKey& key);
  void store(const FittedPictureKey& key, std::optional<ui::Image> picture, std::uint64_t bytes);
  bool contains(const FittedPictureKey& key) const { return map_.contains(key); }
  std::size_t size() const { return map_.size(); }
  std::uint64_t total_bytes() const { return total_; }

 private:
  std::uint64_t budget_;
  std::uint64_t clock_ = 0;
  std::uint64_t total_ = 0;
  std::unordered_map<FittedPictureKey, Entry, FittedPictureKeyHash> map_;
};

struct FittedPicture {
  enum class State : std::uint8_t { Ready, Pending, Unavailable };
  State state = State::Unavailable;
  std::optional<ui::Image> picture;  // when ready
};

// The picture rendered at exactly width x height with its corners cut, from the cache;
// queues the rendering on a worker and answers pending when it is not made yet. Never
// decodes on the calling thread.
FittedPicture request_fitted_picture(const ui::Image& source, std::uint32_t width, std::uint32_t height,
                                     const CornerRadii& radii, bool sharp);

// The rendering itself: decoded through the capped decoder, scaled to cover the size
// keeping its proportions (nearest-neighbour when sharp), centre cut, corners cut with
// a one-pixel soft edge. Nothing when the source cannot be decoded.
std::optional<ui::Image> render_fitted_picture(const ui::Image& source, std::uint32_t width, std::uint32_t height,
                                               const CornerRadii& radii, bool sharp);
// Straight RGBA pixels of width x height: every corner outside its circle made transparent.
void cut_corners(std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, CornerRadii radii);

// The body of a "tarvik-pictures" thread; runs until the process ends.
void fitted_picture_worker();

// For tests: workers take no job while held; the queue and cache can be inspected and emptied.
void hold_picture_workers(bool hold);
std::size_t queued_picture_jobs();
int picture_worker_count();
bool fitted_picture_cached(const FittedPictureKey& key);
// Waits (on a condition, not a timer) until no job is queued or being rendered.
void wait_for_picture_workers();
void reset_fitted_pictures();

// The four most recently decoded large pictures, most recent first.
struct RecentPicture {
  std::filesystem::path path;
  std::uint8_t flag = 0;  // kept with the entry, not compared
  std::uint64_t param = 0;
  std::array<std::uint32_t, 4> params{};
  bool same_as(const RecentPicture& other) const {
    return path == other.path && param == other.param && params == other.params;
  }
};
using SharedPicture = std::shared_ptr<const ui::Image>;
void picture_cache_get(RecentPicture entry, SharedPicture picture);
SharedPicture recent_picture(const RecentPicture& entry);
std::vector<RecentPicture> recent_pictures();
void reset_recent_pictures();

// The picture-ready notifier: one signal wakes one waiter, or is kept as a single
// permit while nobody waits.
void signal_pictures_changed();
// Waits up to `limit` for a signal; true when one was taken.
bool wait_pictures_changed(std::chrono::milliseconds limit);
// A stream of `message` (the window's no-op message), one per signal, buffer 4.
ui::Subscription picture_ready_stream(ui::Message message);

}  // namespace tarvik::app
