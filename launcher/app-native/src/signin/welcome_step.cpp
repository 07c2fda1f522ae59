// The first screen of a launcher without a game account: why an account is needed, the
// Microsoft sign-in with its progress, the offline name and the legal links.
#include <vector>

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

ui::Text line(std::string_view source, float size, ui::Color colour) {
  return detail::label_text(translate_to_string(source), size).color(colour);
}

ui::Element gap(float height) { return ui::Space::with_height(ui::Length::fixed(height)); }

// A small link button in the accent colour, named for accessibility clients by its text. Its
// place is a page of the product's web site, which the opener joins to the site's address.
ui::Element link_button(std::string_view source, std::string place) {
  A11yDescription a11y;
  a11y.label = translate_to_string(source);
  const Message open(AppMsg::OpenSharedFolder, std::move(place));
  ui::Element control = ui::button(line(source, 12, accent_text_color())).padding(0).style(bare_button_fn()).on_press(open);
  return focusable_button_element(FocusButton{std::move(a11y), std::nullopt, std::move(control), open});
}

ui::Element feature_row(std::string_view source) {
  return ui::row(line("•", 14, accent_text_color()), line(source, 14, resolve_pair(kPrimaryTextColor))).spacing(8);
}

}  // namespace

ui::Element view_welcome_step(const App& app) {
  const ui::Color primary = resolve_pair(kPrimaryTextColor);
  const ui::Color secondary = resolve_pair(kMutedTextColor);
  const ui::Color muted = muted_text_color();
  const std::uint8_t stage = app.signin_state;

  A11yDescription continue_a11y;
  continue_a11y.label = translate_to_string("Continue with Microsoft");
  std::optional<Message> sign_in;
  if (stage == 0) sign_in = Message(AppMsg::SignIn);
  ui::Element continue_button = ui::button(line("Continue with Microsoft", 15, ui::Color::white()))
                                    .width(ui::Length::fixed(320))
                                    .padding(ui::Padding{12, 18, 12, 18})
                                    .style(main_button_fn(stage == 0 ? ButtonTone::Primary : ButtonTone::Secondary))
                                    .on_press_maybe(sign_in);
  ui::Element continue_control =
      sign_in ? focusable_button_element(FocusButton{std::move(continue_a11y), std::nullopt, std::move(continue_button),
                                                     *sign_in})
              : ui::Element(wrap_focusable(std::move(continue_button), std::nullopt).accessible(continue_a11y));

  std::vector<ui::Element> items;
  items.push_back(line("Welcome to Tarvik · Step 1", 12, accent_text_color()).font(semibold_face()));
  items.push_back(line("Sign in to play", 28, primary).font(heading_font()));
  items.push_back(line("Use the Microsoft account that owns your Minecraft. Tarvik is free.", 14, secondary));
  items.push_back(gap(4));
  items.push_back(feature_row("Play every version, online and on servers"));
  items.push_back(feature_row("Your skins and capes, ready in the Wardrobe"));
  items.push_back(feature_row("Friends, voice and Tarvik events"));
  items.push_back(gap(8));
  items.push_back(std::move(continue_control));
  items.push_back(offline_name_entry(app.offline_name, 320));
  if (auto status = sign_in_status_text(stage)) items.push_back(line(*status, 13, secondary));
  items.push_back(gap(6));
  items.push_back(line("Your password goes only to Microsoft's own sign-in page. Tarvik never sees it.", 12, muted));
  items.push_back(ui::row(line("By signing in you agree to Tarvik's", 12, muted), link_button("Terms", "/terms"),
                          line("and", 12, muted), link_button("Privacy policy", "/privacy"))
                      .spacing(4)
                      .align_items(ui::Alignment::Center));
  ui::Element column = ui::Column(std::move(items)).spacing(8);

  ui::Element brand = ui::row(ui::Space(ui::Length::fixed(28), ui::Length::fixed(28)),
                              line("Tarvik", 15, primary).font(heading_font()))
                          .spacing(8)
                          .align_items(ui::Alignment::Center);
  ui::Element picture = ui::container(ui::Space(ui::Length::fixed(240), ui::Length::fixed(220)))
                            .width(ui::Length::fixed(250))
                            .clip(true);
  ui::Element card = ui::container(ui::row(std::move(picture), ui::column(std::move(brand), std::move(column)).spacing(18))
                                       .spacing(24))
                         .padding(28)
                         .max_width(820)
                         .style(container_style_fn(card_style_raised));

  const ui::Color page = resolve_pair(kPageColor);
  ui::Element background = ui::container(ui::Space(ui::Length::fill(), ui::Length::fill()))
                               .width(ui::Length::fill())
                               .height(ui::Length::fill())
                               .style([page](const ui::Theme&) { return ui::ContainerStyle{{}, ui::Background{page}, {}, {}}; });
  const float scrim_alpha = high_contrast() ? 0.88f : 0.78f;
  ui::Element scrim = ui::container(std::move(card))
                          .width(ui::Length::fill())
                          .height(ui::Length::fill())
                          .padding(24)
                          .center()
                          .style([scrim_alpha](const ui::Theme&) {
                            return ui::ContainerStyle{{}, ui::Background{ui::Color::hex(0x040505, scrim_alpha)}, {}, {}};
                          });
  return ui::stack(std::move(background), std::move(scrim)).width(ui::Length::fill()).height(ui::Length::fill());
}

}  // namespace tarvik::app
