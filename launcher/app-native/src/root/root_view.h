#pragma once
// The main window's view: the welcome step, the canary gate, or the ordinary window with
// its title strip, banners and cards, the page over its background, and the floating and
// modal layers stacked above.
#include <optional>

#include "app/app.h"
#include "tarvik/ui/widget.h"
#include "tarvik/ui/wrapper.h"

namespace tarvik::app {

// The page whose builder fills the page area: Home for no page, the Library for the
// profile page without an open profile, else the page itself.
Page page_built(const App& app);
ui::Element view_page(const App& app, float notice_width);
// The space the profile page gets: the logical size less the friends panel when it is open
// off the Friends page, less the notice column.
ui::Size profile_page_space(const App& app, float notice_width);

// Whether the friends side panel sits beside the page (never beside the Friends page).
bool side_panel_shown(const App& app);
// Whether the background cross-fades from the page left to the page shown: only between
// pages of different backgrounds, within 0.32 s of the change, while the page still moves.
bool background_cross_fades(const App& app, float t, Clock::Instant now);

// How far the open dialog has come in (0 to 1), advancing the entrance record: a new kind
// starts it, and a window that was not drawn for a while resumes it where it stalled
// (34 ms at most between two drawings). A held close fades it out instead.
float dialog_progress(App& app, std::uint8_t kind, Clock::Instant now);
// The drawing progress of a panel (account menu, notification centre): opening over 0.2 s,
// closing over 0.2 s; none once closed.
std::optional<float> panel_progress(const App& app, std::uint8_t panel, bool open, Clock::Instant now);

// The root view. Advances the view's records in `app` (first view, page change, notice
// column, panel and dialog clocks, title strip entrance).
ui::Element view_root(App& app);
// The root view with the toast and notice layer on top when the root view did not place
// it itself (no menu, centre or modal layer open): what the main window shows.
ui::Element view_main_window(App& app);

// Lets no input through to its content while `inert` is set, and shows no pointer from it.
class InertWrapper final : public ui::Wrapper {
 public:
  InertWrapper(ui::Element content, bool inert) : Wrapper(std::move(content)), inert_(inert) {}
  ui::mouse::Interaction mouse_interaction(const ui::Tree& tree, ui::Layout layout, ui::mouse::Cursor cursor,
                                           const ui::Rectangle& viewport, ui::Renderer& renderer) const override;
  void update(ui::Tree& tree, const ui::Event& event, ui::Layout layout, ui::mouse::Cursor cursor,
              ui::Renderer& renderer, ui::Clipboard& clipboard, ui::Shell& shell,
              const ui::Rectangle& viewport) override;

 private:
  bool inert_;
};

}  // namespace tarvik::app
