#include "theme_editor/settings_links.h"

#include "app/messages.h"
#include "focus/focus_wrapper.h"
#include "i18n/translation.h"
#include "text/case_mapping.h"
#include "widgets/buttons.h"

namespace tarvik::app {

ui::Element settings_link_row(std::string_view label, OpenTarget target) {
  ui::Message open(AppMsg::OpenSharedFolder, std::move(target));
  auto control = ui::button(detail::label_text(std::string(label), 13))
                     .padding(ui::Padding::xy(0, 3))
                     .style(theme_row_button_fn())
                     .on_press(open);
  A11yDescription accessible;
  accessible.label = std::string(label);
  return focusable_button_element(FocusButton{std::move(accessible), std::nullopt, std::move(control), open});
}

ui::Element settings_link_group(std::string_view caption, std::vector<ui::Element> rows) {
  std::vector<ui::Element> items;
  items.reserve(rows.size() + 1);
  items.emplace_back(detail::label_text(upper_case(translate(caption)), 12)
                         .font(semibold_face())
                         .color(dim_text_color()));
  for (auto& r : rows) items.push_back(std::move(r));
  return ui::Column(std::move(items)).spacing(6).width(ui::Length::portion(1));
}

}  // namespace tarvik::app
