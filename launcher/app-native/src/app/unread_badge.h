#pragma once
// The unread count on the launcher's dock or task bar entry: a small disc in the accent
// colour with the number in a block font (nine and a plus from ten on), and a label. The
// step runs after every update and only calls out when the count changed.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "app/toasts.h"
#include "tarvik/ui/geometry.h"

namespace tarvik::app {

inline constexpr int kBadgeSide = 16;
// 16 × 16 pixels, rows top to bottom, bytes red, green, blue, alpha, alpha premultiplied.
using BadgePicture = std::array<std::uint8_t, kBadgeSide * kBadgeSide * 4>;

// The picture for a count above 0: the disc in `disc`, the number in `number` (opaque).
BadgePicture badge_picture(std::uint64_t count, const ui::Color& disc, const ui::Color& number);
// "{n} unread notification" / "{n} unread notifications" in the current language.
std::string badge_label(std::uint64_t count);

// Where the badge goes. A count of 0 comes without picture and removes the badge.
class BadgeSink {
 public:
  virtual ~BadgeSink() = default;
  virtual void show(std::uint64_t count, const std::string& label, const std::optional<BadgePicture>& picture) = 0;
};

// The session bus's launcher entry signal (count and whether to show it); none without a bus.
std::unique_ptr<BadgeSink> make_session_badge_sink();

class UnreadBadge {
 public:
  explicit UnreadBadge(std::unique_ptr<BadgeSink> sink = nullptr) : sink_(std::move(sink)) {}
  // Counts the unread notes and, when the count differs from the last one shown (or the
  // window was recorded again), draws and hands it on. The count is remembered first, so
  // a sink that fails is not retried until the count changes.
  void step(const std::deque<NotificationNote>& notes);
  // The main window opened (again): the next step draws whatever the count.
  void window_recorded(bool has_window);

 private:
  std::unique_ptr<BadgeSink> sink_;
  std::uint64_t last_count_ = 0;
  bool drawn_ = false;
  bool has_window_ = false;
};

}  // namespace tarvik::app
