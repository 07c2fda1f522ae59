#include "icons/icons.h"

#include <array>
#include <unordered_map>

#include "tarvik/locked.h"

namespace tarvik::app {
namespace {

// Stroked in black; the icon widgets recolour the strokes when they draw. Only 11 and
// 38 fill shapes.
constexpr std::array<std::string_view, kIconCount> kIconPaths = {
    // 0 house
    R"(<path d="M3 10.5 12 3l9 7.5V20a1 1 0 0 1-1 1h-5v-6h-6v6H4a1 1 0 0 1-1-1z"/>)",
    // 1 four rounded squares
    R"(<rect x="4" y="4" width="7" height="7" rx="1.5"/><rect x="13" y="4" width="7" height="7" rx="1.5"/>)"
    R"(<rect x="4" y="13" width="7" height="7" rx="1.5"/><rect x="13" y="13" width="7" height="7" rx="1.5"/>)",
    // 2 cube
    R"(<path d="M12 3l8 4.5v9L12 21l-8-4.5v-9z"/><path d="M4 7.5l8 4.5 8-4.5M12 12v9"/>)",
    // 3 T-shirt
    R"(<path d="M8 4 3 7l2 4 3-1.5V20h8V9.5l3 1.5 2-4-5-3a4 4 0 0 1-8 0z"/>)",
    // 4 framed picture
    R"(<rect x="3" y="5" width="18" height="14" rx="2"/><circle cx="8.5" cy="10" r="1.5"/><path d="M21 15l-5-5-9 9"/>)",
    // 5 two people
    R"(<circle cx="9" cy="8" r="3.5"/><path d="M3 20a6 6 0 0 1 12 0M16 4.5a3.5 3.5 0 0 1 0 7M18 14a6 6 0 0 1 3 6"/>)",
    // 6 trophy
    R"(<path d="M8 4h8v5a4 4 0 0 1-8 0zM8 6H5a3 3 0 0 0 3 4M16 6h3a3 3 0 0 1-3 4M12 13v5M8 20h8"/>)",
    // 7 newspaper
    R"(<rect x="4" y="4" width="16" height="16" rx="2"/><path d="M8 8h8M8 12h8M8 16h5"/>)",
    // 8 sun with rays
    R"(<circle cx="12" cy="12" r="4"/><path d="M12 2v2M12 20v2M2 12h2M20 12h2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4)"
    R"(M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4"/>)",
    // 9 magnifier
    R"(<circle cx="11" cy="11" r="6.5"/><path d="M16 16l4.5 4.5"/>)",
    // 10 bell
    R"(<path d="M6 16v-5a6 6 0 0 1 12 0v5l1.5 2h-15zM10 20.5a2 2 0 0 0 4 0"/>)",
    // 11 filled play triangle
    R"(<path d="M7 4.5v15l13-7.5z" fill="black" stroke="none"/>)",
    // 12 folder
    R"(<path d="M3 6.5A1.5 1.5 0 0 1 4.5 5H9l2 2.5h8.5A1.5 1.5 0 0 1 21 9v9.5a1.5 1.5 0 0 1-1.5 1.5h-15)"
    R"(A1.5 1.5 0 0 1 3 18.5z"/>)",
    // 13 two sliders
    R"(<path d="M4 8h3M11 8h9M4 16h9M17 16h3"/><circle cx="9" cy="8" r="2"/><circle cx="15" cy="16" r="2"/>)",
    // 14 plus
    R"(<path d="M12 5v14M5 12h14"/>)",
    // 15 chevron left
    R"(<path d="M15 5l-7 7 7 7"/>)",
    // 16 microphone
    R"(<rect x="9" y="3" width="6" height="11" rx="3"/><path d="M5.5 11a6.5 6.5 0 0 0 13 0M12 17.5V21"/>)",
    // 17 check mark
    R"(<path d="M5 12.5l4.5 4.5L19 7.5"/>)",
    // 18 shield with check mark
    R"(<path d="M12 3 4.5 6v5.5c0 4.5 3.2 8 7.5 9.5 4.3-1.5 7.5-5 7.5-9.5V6z"/><path d="M8.5 12l2.5 2.5 4.5-4.5"/>)",
    // 19 arrow down onto a line
    R"(<path d="M12 4v11M7 10.5l5 5 5-5M5 20h14"/>)",
    // 20 cross
    R"(<path d="M6 6l12 12M18 6 6 18"/>)",
    // 21 two diagonal arrows outward
    R"(<path d="M14 4h6v6M20 4l-6.5 6.5M10 20H4v-6M4 20l6.5-6.5"/>)",
    // 22 speech bubble
    R"(<path d="M4 5.5A1.5 1.5 0 0 1 5.5 4h13A1.5 1.5 0 0 1 20 5.5v9a1.5 1.5 0 0 1-1.5 1.5H10l-4.5 4v-4)"
    R"(A1.5 1.5 0 0 1 4 14.5z"/>)",
    // 23 bar chart
    R"(<path d="M4 20h16M7 16v-5M12 16V6M17 16V9"/>)",
    // 24 three-by-three grid
    R"(<rect x="4" y="4" width="16" height="16" rx="1.5"/><path d="M9.3 4v16M14.7 4v16M4 9.3h16M4 14.7h16"/>)",
    // 25 globe
    R"(<circle cx="12" cy="12" r="9"/><path d="M3 12h18M12 3c2.5 2.7 3.5 5.7 3.5 9s-1 6.3-3.5 9c-2.5-2.7-3.5-5.7)"
    R"(-3.5-9s1-6.3 3.5-9z"/>)",
    // 26 paper plane
    R"(<path d="M21 3 3 10.5l7 3 3 7.5zM10 13.5 21 3"/>)",
    // 27 smiling face
    R"(<circle cx="12" cy="12" r="9"/><path d="M8.5 14.5a4.5 4.5 0 0 0 7 0M9 9.5h.01M15 9.5h.01"/>)",
    // 28 four-pointed sparkle
    R"(<path d="M12 3c.9 5 3.1 7.1 9 9-5.9 1.9-8.1 4-9 9-.9-5-3.1-7.1-9-9 5.9-1.9 8.1-4 9-9z"/>)",
    // 29 chevron right
    R"(<path d="M9 5l7 7-7 7"/>)",
    // 30 circular arrow
    R"(<path d="M20 12a8 8 0 1 1-2.3-5.7M20 4v5h-5"/>)",
    // 31 crescent moon
    R"(<path d="M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z"/>)",
    // 32 waste bin
    R"(<path d="M4 7h16M9 7V4.5h6V7M6 7l1 13h10l1-13M10 11v5M14 11v5"/>)",
    // 33 horizontal line
    R"(<path d="M6 12h12"/>)",
    // 34 square
    R"(<rect x="6" y="6" width="12" height="12" rx="1.5"/>)",
    // 35 person with plus
    R"(<circle cx="10" cy="8" r="4"/><path d="M3 20a7 7 0 0 1 14 0M19 8v6M16 11h6"/>)",
    // 36 two overlapping squares
    R"(<rect x="8" y="8" width="12" height="12" rx="1.5"/><path d="M16 8V5.5A1.5 1.5 0 0 0 14.5 4h-9A1.5 1.5 0 0 0 4 5.5v9)"
    R"(A1.5 1.5 0 0 0 5.5 16H8"/>)",
    // 37 person
    R"(<circle cx="12" cy="8" r="4"/><path d="M5 20a7 7 0 0 1 14 0"/>)",
    // 38 list with filled bullets
    R"(<path d="M9 6h11M9 12h11M9 18h11"/><circle cx="5" cy="6" r="1.3" fill="black" stroke="none"/>)"
    R"(<circle cx="5" cy="12" r="1.3" fill="black" stroke="none"/><circle cx="5" cy="18" r="1.3" fill="black" stroke="none"/>)",
    // 39 arrow up out of a tray
    R"(<path d="M12 15V4M7 8.5l5-5 5 5M4 14v4.5A1.5 1.5 0 0 0 5.5 20h13a1.5 1.5 0 0 0 1.5-1.5V14"/>)",
    // 40 two stacked layers
    R"(<path d="M12 4 3 8.5l9 4.5 9-4.5zM3 13l9 4.5 9-4.5"/>)",
    // 41 drive box with two lights
    R"(<rect x="3" y="13" width="18" height="7" rx="1.5"/><path d="M5.5 13 8 5h8l2.5 8M7 16.5h.01M10 16.5h.01"/>)",
    // 42 monitor
    R"(<rect x="3" y="4" width="18" height="12" rx="1.5"/><path d="M8 20h8M12 16v4"/>)",
    // 43 circle with an i
    R"(<circle cx="12" cy="12" r="9"/><path d="M12 11v5.5M12 7.5h.01"/>)",
    // 44 chevron down
    R"(<path d="M5 9l7 7 7-7"/>)",
    // 45 figure with spread arms
    R"(<circle cx="12" cy="5" r="2"/><path d="M4 9h16M12 9v5.5M12 14.5 9 21M12 14.5l3 6.5"/>)",
    // 46 pin
    R"(<path d="M12 21s-6.5-5.6-6.5-11a6.5 6.5 0 0 1 13 0c0 5.4-6.5 11-6.5 11z"/><circle cx="12" cy="10" r="2.5"/>)",
    // 47 arrow out of a box
    R"(<path d="M14 4h6v6M20 4l-9 9M18 14v4.5a1.5 1.5 0 0 1-1.5 1.5h-11A1.5 1.5 0 0 1 4 18.5v-11A1.5 1.5 0 0 1 5.5 6H10"/>)",
    // 48 crown
    R"(<path d="M4 18 3 7l5 4 4-6 4 6 5-4-1 11z"/>)",
    // 49 paw
    R"(<circle cx="7" cy="10" r="2"/><circle cx="10.5" cy="6" r="2"/><circle cx="14.5" cy="6" r="2"/>)"
    R"(<circle cx="18" cy="10" r="2"/><path d="M12 12c-3 0-5.5 4-5.5 6a2 2 0 0 0 2.5 2h6a2 2 0 0 0 2.5-2c0-2-2.5-6-5.5-6z"/>)",
    // 50 chevron up
    R"(<path d="M5 15l7-7 7 7"/>)",
    // 51 pencil
    R"(<path d="M4 20h4L19 9l-4-4L4 16zM13 7l4 4"/>)",
};

constexpr std::string_view kOpening =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="black" stroke-width="1.8" )"
    R"(stroke-linecap="round" stroke-linejoin="round">)";

Locked<std::unordered_map<IconId, ui::Svg>>& icon_store() {
  static auto* store = new Locked<std::unordered_map<IconId, ui::Svg>>();
  return *store;
}

}  // namespace

std::string_view icon_body(IconId icon) { return icon < kIconCount ? kIconPaths[icon] : std::string_view{}; }

std::string icon_document(IconId icon) {
  std::string doc(kOpening);
  doc += icon_body(icon);
  doc += "</svg>";
  return doc;
}

ui::Svg icon_svg(IconId icon) {
  auto store = icon_store().lock();
  if (auto it = store->find(icon); it != store->end()) return it->second;
  ui::Svg made = ui::Svg::from_data(icon_document(icon));
  store->emplace(icon, made);
  return made;
}

}  // namespace tarvik::app
