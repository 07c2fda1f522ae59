// The desktop's colour scheme changed, or its periodic check came round: the palette follows
// what the "theme" setting asks for now.
#include "app/handlers.h"
#include "app/settings_doc.h"
#include "theme/appearance.h"

namespace tarvik::app {

AppTask handle_system_theme_changed(App& app, const Message&) {
  const bool light = system_prefers_light(ui_text(app.settings, "theme").value_or(""));
  if (light != light_mode()) set_theme_mode(light);
  return {};
}

}  // namespace tarvik::app
