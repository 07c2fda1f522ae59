#include "pictures/picture_cache.h"

#include <QImage>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_set>

#include <pthread.h>

#include "pictures/qimage_pixels.h"
#include "tarvik/clock.h"
#include "tarvik/locked.h"
#include "tarvik/ui/qt/images.h"

namespace tarvik::app {

namespace fs = std::filesystem;

// ---- File existence ---------------------------------------------------------------------

namespace {

struct PathHash {
  std::size_t operator()(const fs::path& p) const { return fs::hash_value(p); }
};
struct ExistsEntry {
  bool exists = false;
  Clock::Instant checked;
};
using ExistsMap = std::unordered_map<fs::path, ExistsEntry, PathHash>;
constexpr std::size_t kMaxExistsEntries = 512;

Locked<ExistsMap>& exists_map() {
  static auto* m = new Locked<ExistsMap>();
  return *m;
}

bool exists_on_disk(const fs::path& path) {
  std::error_code ec;
  const auto st = fs::status(path, ec);
  return !ec && fs::exists(st);
}

}  // namespace

bool file_exists_cached(const fs::path& path) {
  auto map = exists_map().lock();
  if (map.poisoned()) {
    map.release();
    return exists_on_disk(path);
  }
  const Clock::Instant now = default_clock().monotonic_now();
  if (auto it = map->find(path); it != map->end()) {
    if (it->second.checked > now) return it->second.exists;
    const auto age = std::chrono::duration_cast<std::chrono::seconds>(now - it->second.checked);
    if (age.count() < 5) return it->second.exists;
  }
  const bool exists = exists_on_disk(path);
  if (map->size() > kMaxExistsEntries) map->clear();
  (*map)[path] = ExistsEntry{exists, now};
  return exists;
}

std::size_t file_exists_cache_size() { return exists_map().lock()->size(); }
void reset_file_exists_cache() { exists_map().lock()->clear(); }

// ---- Keys and the result cache ----------------------------------------------------------

namespace {

std::uint32_t hundredths(float radius) {
  const double v = static_cast<double>(radius) * 100.0;
  if (!(v > 0)) return 0;  // negative and not-a-number
  if (v >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

std::uint64_t process_seed() {
  static const std::uint64_t seed = std::random_device{}() * 0x9E3779B97F4A7C15ull ^ std::random_device{}();
  return seed;
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h * 0xFF51AFD7ED558CCDull;
}

}  // namespace

std::size_t FittedPictureKeyHash::operator()(const FittedPictureKey& k) const {
  std::uint64_t h = process_seed();
  h = mix(h, static_cast<std::uint64_t>(k.kind));
  h = mix(h, k.source);
  h = mix(h, (static_cast<std::uint64_t>(k.width) << 32) | k.height);
  for (auto r : k.radii) h = mix(h, r);
  h = mix(h, k.sharp);
  return static_cast<std::size_t>(h);
}

FittedPictureKey fitted_picture_key(const ui::Image& source, std::uint32_t width, std::uint32_t height,
                                    const CornerRadii& radii, bool sharp) {
  FittedPictureKey k;
  k.kind = source.source;
  k.source = source.id;
  k.width = width;
  k.height = height;
  for (std::size_t i = 0; i < 4; ++i) k.radii[i] = hundredths(radii[i]);
  k.sharp = sharp ? 1 : 0;
  return k;
}

const FittedPictureCache::Entry* FittedPictureCache::find(const FittedPictureKey& key) {
  ++clock_;
  auto it = map_.find(key);
  if (it == map_.end()) return nullptr;
  it->second.stamp = clock_;
  return &it->second;
}

void FittedPictureCache::store(const FittedPictureKey& key, std::optional<ui::Image> picture, std::uint64_t bytes) {
  ++clock_;
  if (auto it = map_.find(key); it != map_.end()) {
    total_ -= it->second.bytes;
    map_.erase(it);
  }
  map_.emplace(key, Entry{std::move(picture), bytes, clock_});
  total_ += bytes;
  while (total_ > budget_ && map_.size() > 1) {
    auto oldest = std::min_element(map_.begin(), map_.end(),
                                   [](const auto& a, const auto& b) { return a.second.stamp < b.second.stamp; });
    total_ -= oldest->second.bytes;
    map_.erase(oldest);
  }
}

// ---- Rendering --------------------------------------------------------------------------

void cut_corners(std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, CornerRadii radii) {
  const float limit = static_cast<float>(std::min(width, height)) / 2.f;
  for (auto& r : radii) r = std::clamp(std::isnan(r) ? 0.f : r, 0.f, limit);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const auto cut = [&](std::uint32_t x, std::uint32_t y, float cx, float cy, float r) {
    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
    const float coverage = std::clamp(r - std::hypot(px - cx, py - cy) + 0.5f, 0.f, 1.f);
    std::uint8_t& a = rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3];
    a = static_cast<std::uint8_t>(std::clamp(std::lround(a * coverage), 0l, 255l));
  };
  // Only the rows and columns a corner can reach are visited.
  const auto reach = static_cast<std::uint32_t>(std::ceil(limit)) + 1;
  for (std::uint32_t y = 0; y < height; ++y) {
    const float py = static_cast<float>(y) + 0.5f;
    const bool top = y < reach, bottom = y + reach >= height;
    if (!top && !bottom) continue;
    for (std::uint32_t x = 0; x < width; ++x) {
      if (x >= reach && x + reach < width) continue;
      const float px = static_cast<float>(x) + 0.5f;
      const auto [tl, tr, br, bl] = radii;
      if (px < tl && py < tl) cut(x, y, tl, tl, tl);
      else if (py < tr && px > w - tr) cut(x, y, w - tr, tr, tr);
      else if (py > h - br && px > w - br) cut(x, y, w - br, h - br, br);
      else if (py > h - bl && px < bl) cut(x, y, bl, h - bl, bl);
    }
  }
}

namespace {

// The centre part of a w0 x h0 source that, scaled up or down, covers w x h with the
// source's proportions kept. Cutting before scaling keeps the scaled copy at the target size.
QRect cover_crop(int w0, int h0, double w, double h) {
  const double f = std::max(w / w0, h / h0);
  const int cw = std::clamp(static_cast<int>(std::lround(w / f)), 1, w0);
  const int ch = std::clamp(static_cast<int>(std::lround(h / f)), 1, h0);
  return QRect((w0 - cw) / 2, (h0 - ch) / 2, cw, ch);
}

}  // namespace

std::optional<ui::Image> render_fitted_picture(const ui::Image& source, std::uint32_t width, std::uint32_t height,
                                               const CornerRadii& radii, bool sharp) {
  if (width == 0 || height == 0 || width > kMaxFittedSide || height > kMaxFittedSide) return std::nullopt;
  if (source.source == ui::Image::Source::Rgba &&
      (!source.rgba || source.width <= 0 || source.height <= 0 ||
       source.rgba->size() < static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height) * 4))
    return std::nullopt;
  auto decoded = ui::qt::decode_image(source);
  if (decoded.status != ui::qt::DecodedImage::Status::Ok || decoded.image.isNull()) return std::nullopt;
  const QImage& src = decoded.image;
  const QRect crop = cover_crop(src.width(), src.height(), width, height);
  QImage cut = src.copy(crop)
                   .scaled(static_cast<int>(width), static_cast<int>(height), Qt::IgnoreAspectRatio,
                           sharp ? Qt::FastTransformation : Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_RGBA8888);
  std::vector<std::uint8_t> px = rgba_pixels(cut);
  cut_corners(px.data(), width, height, radii);
  return ui::Image::from_rgba(static_cast<int>(width), static_cast<int>(height), std::move(px));
}

// ---- Queue and workers ------------------------------------------------------------------

namespace {

struct PictureJob {
  FittedPictureKey key;
  ui::Image source;
  CornerRadii radii{};
};

struct JobQueue {
  std::deque<PictureJob> jobs;
  std::unordered_set<FittedPictureKey, FittedPictureKeyHash> pending;
  int workers = 0;
  bool held = false;
};

Locked<JobQueue>& job_queue() {
  static auto* q = new Locked<JobQueue>();
  return *q;
}
Locked<FittedPictureCache>& result_cache() {
  static auto* c = new Locked<FittedPictureCache>();
  return *c;
}
std::atomic<std::uint32_t>& wake_counter() {
  static std::atomic<std::uint32_t> counter{0};
  return counter;
}
// Tells tests that the pending set became empty.
std::mutex idle_mu;
std::condition_variable idle_cv;

void wake_one() {
  wake_counter().fetch_add(1);
  wake_counter().notify_one();
}

bool start_worker() {
  try {
    std::thread t([] {
      pthread_setname_np(pthread_self(), "tarvik-pictures");
      fitted_picture_worker();
    });
    t.detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace

FittedPicture request_fitted_picture(const ui::Image& source, std::uint32_t width, std::uint32_t height,
                                     const CornerRadii& radii, bool sharp) {
  if (width == 0 || height == 0 || width > kMaxFittedSide || height > kMaxFittedSide) return {};
  const FittedPictureKey key = fitted_picture_key(source, width, height, radii, sharp);
  {
    auto cache = result_cache().lock();
    if (cache.poisoned()) return {};
    if (const auto* e = cache->find(key)) {
      if (!e->picture) return {};
      return {FittedPicture::State::Ready, e->picture};
    }
  }
  auto q = job_queue().lock();
  if (q.poisoned()) return {};
  if (!q->pending.contains(key)) {
    q->pending.insert(key);
    q->jobs.push_back(PictureJob{key, source, radii});
    if (q->workers < kMaxPictureWorkers && static_cast<std::size_t>(q->workers) < q->jobs.size()) {
      ++q->workers;
      if (!start_worker()) --q->workers;
    }
    wake_one();
  }
  return {FittedPicture::State::Pending, std::nullopt};
}

void fitted_picture_worker() {
  for (;;) {
    std::optional<PictureJob> job;
    std::uint32_t seen = 0;
    {
      auto q = job_queue().lock();
      seen = wake_counter().load();
      if (!q->held && !q->jobs.empty()) {
        job = std::move(q->jobs.front());
        q->jobs.pop_front();
      }
    }
    if (!job) {
      wake_counter().wait(seen);
      continue;
    }
    auto picture = render_fitted_picture(job->source, job->key.width, job->key.height, job->radii, job->key.sharp);
    const std::uint64_t bytes =
        picture ? static_cast<std::uint64_t>(job->key.width) * job->key.height * 4 : kFailedPictureBytes;
    result_cache().lock()->store(job->key, std::move(picture), bytes);
    bool idle = false;
    {
      auto q = job_queue().lock();
      q->pending.erase(job->key);
      idle = q->pending.empty();
    }
    if (idle) {
      std::lock_guard lock(idle_mu);
      idle_cv.notify_all();
    }
    signal_pictures_changed();
  }
}

void hold_picture_workers(bool hold) {
  job_queue().lock()->held = hold;
  if (!hold) {
    wake_counter().fetch_add(1);
    wake_counter().notify_all();
  }
}

std::size_t queued_picture_jobs() { return job_queue().lock()->jobs.size(); }
int picture_worker_count() { return job_queue().lock()->workers; }

bool fitted_picture_cached(const FittedPictureKey& key) { return result_cache().lock()->contains(key); }

void wait_for_picture_workers() {
  std::unique_lock lock(idle_mu);
  idle_cv.wait(lock, [] { return job_queue().lock()->pending.empty(); });
}

void reset_fitted_pictures() {
  {
    auto q = job_queue().lock();
    for (const auto& j : q->jobs) q->pending.erase(j.key);
    q->jobs.clear();
  }
  wait_for_picture_workers();
  *result_cache().lock() = FittedPictureCache();
}

// ---- Recent pictures --------------------------------------------------------------------

namespace {
struct RecentEntry {
  RecentPicture key;
  SharedPicture picture;
};
Locked<std::vector<RecentEntry>>& recent_list() {
  static auto* l = new Locked<std::vector<RecentEntry>>();
  return *l;
}
constexpr std::size_t kRecentPictures = 4;
}  // namespace

void picture_cache_get(RecentPicture entry, SharedPicture picture) {
  auto list = recent_list().lock();
  if (list.poisoned()) return;
  std::erase_if(*list, [&](const RecentEntry& e) { return e.key.same_as(entry); });
  list->insert(list->begin(), RecentEntry{std::move(entry), std::move(picture)});
  if (list->size() > kRecentPictures) list->resize(kRecentPictures);
}

SharedPicture recent_picture(const RecentPicture& entry) {
  auto list = recent_list().lock();
  for (const auto& e : *list)
    if (e.key.same_as(entry)) return e.picture;
  return nullptr;
}

std::vector<RecentPicture> recent_pictures() {
  std::vector<RecentPicture> out;
  for (const auto& e : *recent_list().lock()) out.push_back(e.key);
  return out;
}

void reset_recent_pictures() { recent_list().lock()->clear(); }

// ---- Picture-ready notifier -------------------------------------------------------------

namespace {
struct Notifier {
  std::mutex mu;
  std::condition_variable cv;
  bool permit = false;
};
Notifier& notifier() {
  static auto* n = new Notifier();
  return *n;
}
}  // namespace

void signal_pictures_changed() {
  auto& n = notifier();
  {
    std::lock_guard lock(n.mu);
    n.permit = true;
  }
  n.cv.notify_one();
}

bool wait_pictures_changed(std::chrono::milliseconds limit) {
  auto& n = notifier();
  std::unique_lock lock(n.mu);
  if (!n.cv.wait_for(lock, limit, [&] { return n.permit; })) return false;
  n.permit = false;
  return true;
}

ui::Subscription picture_ready_stream(ui::Message message) {
  return ui::Subscription::channel("pictures-ready", 4, [message](ui::Sender& sender) {
    // The wait is bounded only so that a stopped subscription is noticed.
    while (!sender.stopped()) {
      if (wait_pictures_changed(std::chrono::milliseconds(100)) && !sender.send(message)) return;
    }
  });
}

}  // namespace tarvik::app
