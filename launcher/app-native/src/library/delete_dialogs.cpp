#include "library/delete_dialogs.h"

#include "app/constructors.h"
#include "app/shared_functions.h"
#include "focus/focus_wrapper.h"
#include "i18n/translation.h"
#include "library/library_handler.h"
#include "replies/profile_records.h"
#include "tarvik/ui/widgets/controls.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "tarvik/ui/widgets/text.h"
#include "text/text_width.h"
#include "theme/appearance.h"
#include "theme/palette.h"
#include "theme/styles.h"
#include "widgets/buttons.h"

namespace tarvik::app {
namespace {

constexpr ColorPair kFaintText{0x8e8e9c, 0x60656f};

ui::Text line(std::string text, float size) { return ui::text(std::move(text)).size(size).line_height(kLineHeight); }

ui::Color primary() { return resolve_pair(kPrimaryTextColor); }

ui::Element focusable(ui::Element control, Message message, std::string name) {
  A11yDescription d;
  d.label = std::move(name);
  return focusable_button_element(FocusButton{std::move(d), std::nullopt, std::move(control), std::move(message)});
}

ui::Element quiet(std::string text, Message message) {
  return focusable(secondary_button(text, std::optional<Message>(message)), message, text);
}

ui::Element danger(std::string text, Message message) {
  auto b = ui::button(line(text, 14).font(semibold_face()).color(ui::Color::white().with_alpha(ui::DrawContext::current().opacity)))
               .padding(ui::Padding::xy(16, 8))
               .style(main_button_fn(ButtonTone::Danger))
               .on_press(message);
  return focusable(std::move(b), std::move(message), std::move(text));
}

ui::Element dialog_card(ui::Element content) {
  ui::Element card = ui::container(std::move(content))
                         .padding(22)
                         .max_width(480)
                         .style([](const ui::Theme&) { return card_style_raised(); });
  return ui::container(std::move(card))
      .width(ui::Length::fill())
      .height(ui::Length::fill())
      .padding(28)
      .center()
      .style([](const ui::Theme&) { return join_backdrop_style(); });
}

std::string plural(std::string_view source, std::size_t n) {
  return format_placeholders(translate_plural(current_language(), static_cast<std::int64_t>(n), source), {{"n", n}});
}

ui::Color faint() { return faint_text_color(); }

}  // namespace

ui::Color faint_text_color() {
  ui::Color c = resolve_pair(kFaintText);
  if (high_contrast()) c = c.mix(primary(), 0.5f);
  return tint_safe_text_color(c);
}

std::optional<ui::Element> view_delete_profile_dialog(const App& app) {
  if (!app.delete_dialog) return std::nullopt;
  const auto at = find_profile_index(app.profiles, *app.delete_dialog);
  if (!at) return std::nullopt;
  const ProfileEntry& p = app.profiles[*at];
  auto buttons = ui::row(quiet(translate_to_string("Open folder"), Message(AppMsg::RevealProfileFolder, p.id)),
                         ui::Space::with_width(ui::Length::fill()),
                         quiet(translate_to_string("Cancel"), Message(AppMsg::CloseDeleteDialog)),
                         danger(translate_to_string("Delete profile"), Message(AppMsg::DeleteProfile, p.id)))
                     .spacing(8)
                     .align_items(ui::Alignment::Center);
  return dialog_card(
      ui::column(line(format_placeholders(translate("Delete {profile}?"), {{"profile", p.name}}), 20)
                     .font(semibold_face())
                     .color(primary()),
                 line(translate_to_string(
                          "Its worlds, mods, packs and settings are deleted with it. This can't be undone."),
                      14)
                     .color(tint_safe_text_color(muted_text_color())),
                 line(translate_to_string(
                          "Want to keep your worlds? Open its folder first and copy the saves folder somewhere safe."),
                      13)
                     .color(faint()),
                 std::move(buttons))
          .spacing(12));
}

std::optional<ui::Element> view_library_delete_dialog(const App& app) {
  if (!app.library.delete_dialog) return std::nullopt;
  const auto& listed = *app.library.delete_dialog;
  const std::size_t n = listed.size();
  const bool one = n == 1;
  const auto action = [](SelectionActionKind kind) {
    return make::library(Message(LibraryMessage::SelectionAction, kind));
  };

  std::vector<ui::Element> names;
  for (std::size_t i = 0; i < n && i < kDeleteDialogNames; ++i)
    names.push_back(line(fit_text_to_width(listed[i].name, 400, 14, 0.56f, 1), 14).color(primary()));
  if (n > kDeleteDialogNames)
    names.push_back(
        line(format_placeholders(translate("and {n} more"), {{"n", n - kDeleteDialogNames}}), 13).color(faint()));

  auto buttons =
      ui::row(quiet(translate_to_string("Back up first"), action(SelectionActionKind::BackUp)),
              ui::Space::with_width(ui::Length::fill()),
              quiet(translate_to_string("Cancel"), action(SelectionActionKind::CloseDeleteDialog)),
              danger(translate_to_string(one ? "Delete profile" : "Delete profiles"), action(SelectionActionKind::Delete)))
          .spacing(8)
          .align_items(ui::Alignment::Center);
  return dialog_card(
      ui::column(line(plural("Delete {n} profile?|Delete {n} profiles?", n), 20).font(semibold_face()).color(primary()),
                 ui::Column(std::move(names)).spacing(4),
                 line(translate_to_string(
                          one ? "Its worlds, mods, packs and settings are deleted with it. This can't be undone."
                              : "Their worlds, mods, packs and settings are deleted with them. This can't be undone."),
                      14)
                     .color(tint_safe_text_color(muted_text_color())),
                 line(translate_to_string(
                          one ? "Want to keep it? Back it up first: a backup brings a profile back with its worlds."
                              : "Want to keep them? Back them up first: a backup brings a profile back with its worlds."),
                      13)
                     .color(faint()),
                 std::move(buttons))
          .spacing(12));
}

}  // namespace tarvik::app
