#include "tarvik/platform/window_close.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tarvik {

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> own(T* reply) {
  return Reply<T>(reply, &std::free);
}

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
  auto reply = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name),
                                         nullptr));
  return reply ? reply->atom : XCB_ATOM_NONE;
}

// The 32-bit items of a window property, or nothing when it is missing or of another format.
std::vector<std::uint32_t> property_items(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                          xcb_atom_t type) {
  std::vector<std::uint32_t> items;
  if (property == XCB_ATOM_NONE) return items;
  auto reply = own(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1u << 16), nullptr));
  if (!reply || reply->format != 32 || reply->type != type) return items;
  const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  items.assign(data, data + count);
  return items;
}

std::vector<xcb_window_t> top_level_windows(xcb_connection_t* c, xcb_window_t root, xcb_atom_t client_list) {
  auto listed = property_items(c, root, client_list, XCB_ATOM_WINDOW);
  if (!listed.empty()) return {listed.begin(), listed.end()};
  std::vector<xcb_window_t> children;
  auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
  if (!tree) return children;
  const xcb_window_t* list = xcb_query_tree_children(tree.get());
  children.assign(list, list + xcb_query_tree_children_length(tree.get()));
  return children;
}

bool viewable(xcb_connection_t* c, xcb_window_t window) {
  auto attributes = own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

}  // namespace

bool request_process_windows_close(std::uint32_t pid) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  int screen_number = 0;
  xcb_connection_t* c = xcb_connect(display, &screen_number);
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(c, &xcb_disconnect);
  if (!c || xcb_connection_has_error(c)) return false;

  const xcb_atom_t client_list = intern(c, "_NET_CLIENT_LIST");
  const xcb_atom_t wm_pid = intern(c, "_NET_WM_PID");
  const xcb_atom_t protocols = intern(c, "WM_PROTOCOLS");
  const xcb_atom_t delete_window = intern(c, "WM_DELETE_WINDOW");
  if (wm_pid == XCB_ATOM_NONE || protocols == XCB_ATOM_NONE || delete_window == XCB_ATOM_NONE) return false;

  bool sent = false;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
    for (xcb_window_t window : top_level_windows(c, it.data->root, client_list)) {
      auto owner = property_items(c, window, wm_pid, XCB_ATOM_CARDINAL);
      if (owner.size() != 1 || owner[0] != pid || !viewable(c, window)) continue;
      bool accepts = false;
      for (auto atom : property_items(c, window, protocols, XCB_ATOM_ATOM)) accepts = accepts || atom == delete_window;
      if (!accepts) continue;
      xcb_client_message_event_t event{};
      event.response_type = XCB_CLIENT_MESSAGE;
      event.format = 32;
      event.window = window;
      event.type = protocols;
      event.data.data32[0] = delete_window;
      event.data.data32[1] = XCB_CURRENT_TIME;
      auto cookie = xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
      if (auto* error = xcb_request_check(c, cookie)) {
        std::free(error);
        continue;
      }
      sent = true;
    }
  }
  xcb_flush(c);
  return sent;
}

}  // namespace tarvik
