// The Accounts page: the saved game accounts, the one in use, adding a Microsoft account or an
// offline name, and what the Microsoft account is for.
#include <vector>

#include "app/account_rules.h"
#include "focus/focus_wrapper.h"
#include "i18n/translation.h"
#include "signin/signin_views.h"
#include "styles/page_styles.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"
#include "theme/appearance.h"
#include "theme/palette.h"
#include "theme/styles.h"
#include "widgets/buttons.h"

namespace tarvik::app {
namespace {

ui::Text line(std::string text, float size, ui::Color colour) {
  return detail::label_text(std::move(text), size).color(colour);
}

ui::Element quiet_row_button(std::string_view source, Message message, const std::string& account_name) {
  A11yDescription a11y;
  a11y.label = translate_to_string(source);
  a11y.description = account_name;
  ui::Element control = ui::button(line(translate_to_string(source), 13, resolve_pair(kPrimaryTextColor)))
                            .padding(ui::Padding::xy(12, 6))
                            .style(quiet_button_fn())
                            .on_press(message);
  return focusable_button_element(FocusButton{std::move(a11y), std::nullopt, std::move(control), std::move(message)});
}

ui::Element account_row(const AccountEntry& account) {
  const ui::Color primary = resolve_pair(kPrimaryTextColor);
  // The account's picture comes with the fetched heads; until then its place stays empty.
  ui::Element avatar = ui::container(ui::Space(ui::Length::fixed(40), ui::Length::fixed(40)))
                           .style(container_style_fn(surface_fill_style));
  ui::Element names = ui::column(line(account.name, 15, primary).font(semibold_face()),
                                 line(translate_to_string(account_kind_label(account.type)), 13, muted_text_color()))
                          .spacing(2)
                          .width(ui::Length::fill());
  ui::Element state = account.active
                          ? ui::Element(line(translate_to_string("In use"), 13, accent_text_color()))
                          : quiet_row_button("Use", Message(AppMsg::SelectAccount, account.uuid), account.name);
  return ui::container(ui::row(std::move(avatar), std::move(names), std::move(state),
                               quiet_row_button("Remove", Message(AppMsg::RemoveAccount, account.uuid), account.name))
                           .spacing(12)
                           .width(ui::Length::fill())
                           .align_items(ui::Alignment::Center))
      .padding(ui::Padding::xy(16, 12))
      .width(ui::Length::fill());
}

}  // namespace

ui::Element view_accounts_page(const App& app) {
  const ui::Color primary = resolve_pair(kPrimaryTextColor);
  const ui::Color muted = muted_text_color();

  std::vector<ui::Element> row_items;
  for (const AccountEntry& account : app.accounts.list) row_items.push_back(account_row(account));
  if (app.accounts.list.empty())
    row_items.push_back(ui::container(line(translate_to_string("No accounts saved yet."), 14, muted))
                            .padding(ui::Padding::xy(16, 14)));
  ui::Element rows = ui::Column(std::move(row_items)).spacing(1);

  const bool idle = app.signin_state == 0;
  A11yDescription add_a11y;
  add_a11y.label = translate_to_string("Add Microsoft account");
  std::optional<Message> sign_in;
  if (idle) sign_in = Message(AppMsg::SignIn);
  ui::Element add = ui::button(line(translate_to_string("Add Microsoft account"), 14,
                                    idle ? ui::Color::white() : primary)
                                   .font(semibold_face()))
                        .padding(ui::Padding::xy(16, 8))
                        .style(main_button_fn(idle ? ButtonTone::Primary : ButtonTone::Secondary))
                        .on_press_maybe(sign_in);
  ui::Element add_control =
      sign_in ? focusable_button_element(FocusButton{std::move(add_a11y), std::nullopt, std::move(add), *sign_in})
              : ui::Element(wrap_focusable(std::move(add), std::nullopt).accessible(add_a11y));

  std::vector<ui::Element> items;
  items.push_back(
      ui::column(line(translate_to_string("Accounts"), 44, primary).font(heading_font()),
                 line(translate_to_string("The accounts you play with on this PC"), 14, muted))
          .spacing(4));
  items.push_back(ui::container(std::move(rows)).width(ui::Length::fill()).style(container_style_fn(card_style_raised)));
  items.push_back(ui::row(std::move(add_control), offline_name_entry(app.offline_name, 220))
                      .spacing(10)
                      .align_items(ui::Alignment::Center));
  items.push_back(
      ui::container(ui::column(line(translate_to_string("About accounts"), 14, primary).font(semibold_face()),
                               line(translate_to_string("Your Microsoft account plays Minecraft online, and it's the one "
                                                        "friends, voice and Tarvik events use. Your password only goes "
                                                        "to Microsoft's own sign-in page."),
                                    13, muted))
                        .spacing(8))
          .padding(16)
          .width(ui::Length::fill())
          .style(container_style_fn(card_style_inset)));
  if (auto status = sign_in_status_text(app.signin_state))
    items.push_back(line(translate_to_string(*status), 13, muted));
  return ui::container(ui::Column(std::move(items)).spacing(16)).max_width(760).width(ui::Length::fill());
}

}  // namespace tarvik::app
