#pragma once
// Large backdrop pictures: decoded at the size they are drawn (in steps of 32 pixels),
// with the fades toward the page colour baked in, cut into tiles, and kept in the list of
// recent pictures. The first sight of a file is decoded at once; a new size of a picture
// already held draws the held one stretched while the "tarvik-art" thread decodes it.
#include <cstdint>
#include <optional>
#include <vector>

#include "pictures/background.h"
#include "tarvik/ui/widget.h"

namespace tarvik::app {

inline constexpr std::uint8_t kNoPage = 255;
inline constexpr std::uint32_t kMaxBackdropSide = 8192;

// The picture a page's background drew last, for the glass cards drawn over it.
struct ShownBackground {
  ui::Image source;
  float width = 0;
  float height = 0;
  float x = 0;
  float y = 0;
};

struct BackdropRequest {
  ui::Image source;
  std::optional<float> fixed_height;
  const std::vector<Fade>* scrims = nullptr;  // compared by identity
  bool parallax = false;
  float lean_x = 0;
  float lean_y = 0;
  float strength = 1;  // the share of the picture's own colour kept
  float opacity = 1;
  std::uint8_t page = kNoPage;           // the page whose view draws it
  std::uint8_t current_page = kNoPage;   // the page shown now
  std::optional<ShownBackground>* shown = nullptr;  // where the drawn picture is published
};

// The decoded size asked for an area: width, height and the parallax inset.
struct BackdropSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float inset = 0;
};
BackdropSize backdrop_size(const BackdropRequest& request, float width, float height);

// The element that draws the backdrop for an area of that size.
ui::Element view_picture(const BackdropRequest& request, float width, float height);
// The same, sized by the layout.
ui::Element backdrop_element(BackdropRequest request);

// The body of the "tarvik-art" thread: decodes the pending job, stores it, signals the
// picture notifier; for the life of the process.
void run_picture_worker();
// Tests: whether a job waits, and running it on the calling thread. While held, posting
// starts no thread.
bool picture_job_pending();
bool run_pending_picture_job();
void hold_picture_thread(bool hold);
// How many pictures were composed (on either thread) so far.
std::uint64_t backdrop_compositions();

}  // namespace tarvik::app
