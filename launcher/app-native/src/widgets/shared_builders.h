#pragma once
// Small builders and readers that several pages share: selectable labels and chips,
// the profile settings card, the statistics caption, the logs toolbar button, theme
// presets, the wardrobe's skin list reader, the header art fit and the little closures
// that turn a control's value into a page's message.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "icons/icons.h"
#include "tarvik/json_io.h"
#include "tarvik/ui/message.h"
#include "tarvik/ui/renderer.h"
#include "tarvik/ui/widgets/layout_widgets.h"

namespace tarvik::app {

// ---- Selectable labels (the selectable-item look)
// A small tab label (12, padding 5 / 9), selected when `current == key`.
ui::Row texture_editor_tab_label(ui::Row row, std::string_view current, std::string label, std::string_view key,
                                 ui::Message on_press);
// A semibold chip (14, padding 7 / 14), selected when `current == chip`.
ui::Row clips_filter_chip(ui::Row row, std::uint8_t current, std::string label, std::uint8_t chip,
                          ui::Message on_press);

// A raised section card titled with the translated `title_source` (without a
// translation an "@context:" prefix is dropped); highlighted (accent
// border) only when `highlighted` equals the source text itself.
ui::Element profile_setting_card(const std::optional<std::string>& highlighted, std::string_view title_source,
                                 ui::Element body);

// The statistics page's caption: 13, faint text.
ui::Element stats_caption_text(std::string text);

// The logs toolbar's quiet button: a 14 px icon beside a semibold label.
ui::Element log_icon_button_element(IconId icon, std::string label, ui::Message message);
template <class M>
ui::Element log_icon_button(IconId icon, std::string label, M message) {
  return log_icon_button_element(icon, std::move(label), ui::Message(std::move(message)));
}

// The picked entry's payload of a drop-down of (name, payload) entries.
template <class Payload>
Payload log_pick_payload(std::pair<std::string, Payload> picked) {
  return std::move(picked.second);
}

// ---- Theme presets
struct AppearanceChoice {
  std::string accent, tint, corners, glass, headings;
  friend bool operator==(const AppearanceChoice&, const AppearanceChoice&) = default;
};
struct ThemePreset {
  std::string name;
  AppearanceChoice look;
  friend bool operator==(const ThemePreset&, const ThemePreset&) = default;
};
// The name as given; the five values lower-cased.
ThemePreset make_theme_preset(std::string name, const AppearanceChoice& choice);

// ---- Wardrobe
// The skins under data.<key> of a reply, each read by `read_entry(element, source)`
// (which gives none for an entry it refuses); anything else gives an empty list.
template <class ReadEntry>
auto read_wardrobe_reply(const Json& reply, std::string_view key, std::uint8_t source, ReadEntry read_entry) {
  using Entry = typename std::invoke_result_t<ReadEntry, const Json&, std::uint8_t>::value_type;
  std::vector<Entry> out;
  const auto data = reply.find("data");
  if (data == reply.end() || !data->is_object()) return out;
  const auto list = data->find(std::string(key));
  if (list == data->end() || !list->is_array()) return out;
  for (const Json& element : *list) {
    if (auto entry = read_entry(element, source)) out.push_back(std::move(*entry));
  }
  return out;
}

// The picture scaled (triangle filter) to cover width x height, then cut out of its
// middle: RGBA pixels of exactly that size. A picture without RGBA pixels gives a
// transparent box.
ui::Image resize_picture(int width, int height, ui::Image picture);

// ---- Message closures (each copies what it captured on every call)
// f(a copy of `text`, value): the groups page's and content rows' messages.
template <class F>
auto with_captured_text(std::string text, F make) {
  return [text = std::move(text), make = std::move(make)](auto value) { return make(std::string(text), std::move(value)); };
}
// A page message carried together with its window's id.
template <class Tag, class WindowId>
auto popout_chat_msg(Tag tag, WindowId window) {
  return [tag, window](ui::Message inner) { return ui::Message(tag, std::make_pair(window, std::move(inner))); };
}
template <class Tag>
auto group_number_msg(Tag tag, std::string text) {
  return with_captured_text(std::move(text), [tag](std::string t, std::int32_t n) {
    return ui::Message(tag, std::make_pair(std::move(t), n));
  });
}
template <class Tag>
auto group_text_msg(Tag tag, std::string text) {
  return with_captured_text(std::move(text), [tag](std::string t, std::string s) {
    return ui::Message(tag, std::make_pair(std::move(t), std::move(s)));
  });
}
// f(g(value)).
template <class F, class G>
auto compose_message_fn(F f, G g) {
  return [f = std::move(f), g = std::move(g)](auto value) { return f(g(std::move(value))); };
}
// The "Update all" entry's version pick: (a copy of the entry's id, the picked option).
inline auto pick_update_choice(std::string entry) {
  return [entry = std::move(entry)](std::string option) { return std::make_pair(std::string(entry), std::move(option)); };
}

}  // namespace tarvik::app

namespace tarvik::app {

// The Home page through a size-aware element: the Home view of the held state at that size.
template <class State, class ViewHome>
auto home_page_builder(std::shared_ptr<const State> app, ViewHome view_home) {
  return [app = std::move(app), view_home = std::move(view_home)](ui::Size size) { return view_home(*app, size); };
}

// One entry of the tour's demo friends list: no picture, online when it has an activity kind.
struct DemoFriend {
  std::string id;  // 32 characters
  std::string name;
  std::string activity_kind;
  std::string activity;
  std::string server;  // empty: no server shown
  std::int64_t number = 0;
  bool online() const { return !activity_kind.empty(); }
};
inline DemoFriend demo_friend_style(std::string id, std::string name, std::string activity_kind, std::string activity,
                                    std::string server, std::int64_t number) {
  return DemoFriend{std::move(id), std::move(name), std::move(activity_kind), std::move(activity), std::move(server),
                    number};
}

}  // namespace tarvik::app
