#include "text/list_order.h"

#include <algorithm>
#include <limits>

#include "tarvik/ui/operation.h"
#include "text/case_mapping.h"
#include "theme/appearance.h"

namespace tarvik::app {

std::chrono::nanoseconds elapsed_since_use(const RecentUse& recent, std::string_view key, Clock::Instant now) {
  auto it = recent.find(std::string(key));
  if (it == recent.end()) return std::chrono::nanoseconds::max();
  if (it->second > now) return std::chrono::nanoseconds(0);
  return now - it->second;
}

bool is_recent_first(const RecentUse& recent, Clock::Instant now, std::string_view a, std::string_view b) {
  if (recent.empty()) return false;
  return elapsed_since_use(recent, a, now) < elapsed_since_use(recent, b, now);
}

bool is_recent_then_ranked(const RecentUse& recent, Clock::Instant now, std::string_view a, bool a_in_game,
                           std::string_view b, bool b_in_game) {
  if (!recent.empty()) {
    const auto ea = elapsed_since_use(recent, a, now), eb = elapsed_since_use(recent, b, now);
    if (ea != eb) return ea < eb;
  }
  return a_in_game && !b_in_game;
}

std::string name_sort_key(std::string_view name) {
  std::string key = lower_case(name);
  std::replace(key.begin(), key.end(), '/', '\x01');
  return key;
}

namespace {
// Byte by byte, a prefix first.
bool bytes_before(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}
}  // namespace

bool is_name_before(std::string_view a, std::string_view b) { return bytes_before(lower_case(a), lower_case(b)); }

bool is_flag_then_name_before(bool a_flag, std::string_view a, bool b_flag, std::string_view b) {
  if (a_flag != b_flag) return a_flag;
  return is_name_before(a, b);
}

bool str_less_ignore_case(std::string_view a, std::string_view b) {
  return bytes_before(name_sort_key(a), name_sort_key(b));
}

ui::Task focus_task_finder() {
  return ui::Task::widget([] { return ui::operation::focus(ui::Id("finder")); });
}

ui::Task focus_task_chat_input() {
  return ui::Task::widget([] { return ui::operation::focus(ui::Id("chat-input")); });
}

ui::Task scroll_to_task(std::string id, float y) {
  return ui::Task::widget([id = std::move(id), y] { return ui::operation::snap_to(ui::Id(id), ui::RelativeOffset{0, y}); });
}

ui::Text clip_tile_caption(std::string text) {
  return ui::text(std::move(text)).size(15).line_height(1.3f).color(muted_text_color());
}

Json remove_by_name(const Json& list, std::string_view name) {
  Json out = Json::array();
  if (!list.is_array()) return out;
  for (const auto& v : list) {
    if (v.is_object()) {
      auto it = v.find("name");
      if (it != v.end() && it->is_string() && it->get_ref<const std::string&>() == name) continue;
    }
    out.push_back(v);
  }
  return out;
}

}  // namespace tarvik::app
