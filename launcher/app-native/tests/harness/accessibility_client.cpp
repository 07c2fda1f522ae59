#include "harness/accessibility_client.h"

#include <atspi/atspi.h>

#include <mutex>

namespace tarvik::harness {

namespace {

std::string take_string(gchar* s) {
  std::string out = s != nullptr ? s : "";
  g_free(s);
  return out;
}

void clear(GError*& error) {
  if (error != nullptr) g_error_free(error);
  error = nullptr;
}

Control read_node(AtspiAccessible* node) {
  Control c;
  GError* error = nullptr;
  c.name = take_string(atspi_accessible_get_name(node, &error));
  clear(error);
  c.role = take_string(atspi_accessible_get_role_name(node, &error));
  clear(error);
  c.description = take_string(atspi_accessible_get_description(node, &error));
  clear(error);
  if (AtspiStateSet* states = atspi_accessible_get_state_set(node)) {
    c.enabled = atspi_state_set_contains(states, ATSPI_STATE_ENABLED) != 0;
    c.showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING) != 0;
    c.focused = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED) != 0 ||
                atspi_state_set_contains(states, ATSPI_STATE_ACTIVE) != 0;
    c.checked = atspi_state_set_contains(states, ATSPI_STATE_CHECKED) != 0;
    g_object_unref(states);
  }
  if (AtspiComponent* component = atspi_accessible_get_component_iface(node)) {
    if (AtspiRect* r = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error)) {
      c.bounds = {r->x, r->y, r->width, r->height};
      g_free(r);
    }
    clear(error);
    g_object_unref(component);
  }
  if (AtspiText* text = atspi_accessible_get_text_iface(node)) {
    const gint count = atspi_text_get_character_count(text, &error);
    clear(error);
    if (count > 0) c.text = take_string(atspi_text_get_text(text, 0, count, &error));
    clear(error);
    g_object_unref(text);
  }
  return c;
}

void walk(AtspiAccessible* node, std::vector<Control>& out, int depth) {
  out.push_back(read_node(node));
  if (depth > 64) return;
  GError* error = nullptr;
  const gint n = atspi_accessible_get_child_count(node, &error);
  clear(error);
  for (gint i = 0; i < n; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, &error);
    clear(error);
    if (child == nullptr) continue;
    walk(child, out, depth + 1);
    g_object_unref(child);
  }
}

}  // namespace

std::vector<Control> read_accessibility_tree(pid_t pid) {
  static std::once_flag once;
  std::call_once(once, [] {
    atspi_init();
    atspi_set_timeout(5000, 10000);
  });
  // Pending bus messages (applications coming and going) first.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  std::vector<Control> out;
  AtspiAccessible* desktop = atspi_get_desktop(0);
  if (desktop == nullptr) return out;
  atspi_accessible_clear_cache(desktop);
  GError* error = nullptr;
  const gint n = atspi_accessible_get_child_count(desktop, &error);
  clear(error);
  for (gint i = 0; i < n; ++i) {
    AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &error);
    clear(error);
    if (app == nullptr) continue;
    const guint app_pid = atspi_accessible_get_process_id(app, &error);
    clear(error);
    if (static_cast<pid_t>(app_pid) == pid) {
      atspi_accessible_clear_cache(app);
      walk(app, out, 0);
    }
    g_object_unref(app);
  }
  g_object_unref(desktop);
  return out;
}

}  // namespace tarvik::harness
