#include "toasts/toast_layer.h"

#include <algorithm>
#include <cmath>

#include "i18n/translation.h"
#include "tarvik/ui/draw_context.h"
#include "tarvik/ui/operation.h"
#include "tarvik/ui/widgets/layout_widgets.h"
#include "widgets/animated_wrappers.h"
#include "widgets/page_wrappers.h"

namespace tarvik::app {

using namespace ui;

namespace {

float logical_width(const LayerInputs& in) {
  return in.window_width > 0 ? in.window_width / std::max(in.ui_scale, 0.01f) : 1280.f;
}

}  // namespace

std::optional<OfflineNotice> offline_notice_text(bool services_reachable, bool internet_reachable,
                                                 bool microsoft_reachable) {
  auto notice = [](std::string_view title, std::string_view body) {
    return OfflineNotice{translate_to_string(title), translate_to_string(body)};
  };
  if (!internet_reachable) {
    return notice("You're offline",
                  "You can still play profiles that are already downloaded. Signing in, friends, news and updates "
                  "come back with the connection.");
  }
  if (!microsoft_reachable) {
    return notice("Microsoft's Minecraft services aren't answering",
                  "Signing in, skins and joining servers may not work until they're back. It's on Microsoft's "
                  "side; nothing on your PC is wrong.");
  }
  if (services_reachable) return std::nullopt;
  return notice("Can't reach Tarvik right now",
                "You can still play. Friends, news and updates come back with the connection.");
}

std::size_t toast_budget(const LayerInputs& in, bool notice_shown) {
  if (in.compact_toasts) return 0;
  if (in.settings_page && !in.welcome_shows) {
    const float a = logical_width(in) - (in.friends_panel_open ? 320.f : 0.f);
    if (std::min(a - 80 - 304, 980.f) + 344 + 16 > a - 24 - 320) return notice_shown ? 0 : 1;
  }
  const float height = in.window_width > 0 ? in.window_height / std::max(in.ui_scale, 0.01f) - 80 - 180 : 540.f;
  const float n = std::floor((height - (notice_shown ? 110.f : 0.f)) / 96.f);
  if (n <= 0) return 1;
  return std::min<std::size_t>(static_cast<std::size_t>(n), 4);
}

std::vector<const Toast*> layer_toasts(const LayerInputs& in, const std::vector<Toast>& toasts, bool notice_shown) {
  std::vector<const Toast*> out;
  if (in.notifications_open) return out;
  const std::size_t n = toast_budget(in, notice_shown);
  if (n == 0) {
    for (auto it = toasts.rbegin(); it != toasts.rend(); ++it) {
      if (it->quiet == 0) return {&*it};
    }
    return out;
  }
  const std::size_t first = toasts.size() > n ? toasts.size() - n : 0;
  for (std::size_t i = first; i < toasts.size(); ++i) out.push_back(&toasts[i]);
  return out;
}

float layer_top_offset(const LayerInputs& in, Instant now) {
  if (in.welcome_shows) return 56;
  float top = 88 + (in.offline_banner ? 30.f : 0.f);
  float f = 0;
  if (in.launch_status) {
    if (motion_allowed()) {
      f = in.launch_status_hidden_at ? 1 - seconds_between(*in.launch_status_hidden_at, now) / 0.2f
          : in.launch_status_shown_at ? seconds_between(*in.launch_status_shown_at, now) / 0.2f
                                      : 1.f;
      f = std::clamp(f, 0.f, 1.f);
    } else {
      f = in.launch_status_hidden_at ? 0.f : 1.f;
    }
  }
  return top + round_half_away(ease_out_cubic(f) * 52);
}

std::optional<Element> window_layers_view(const LayerInputs& in, const std::vector<Toast>& toasts, Instant now) {
  if (in.narrow_window) return std::nullopt;
  std::optional<Element> notice;
  if (in.update_notice && !in.compact_toasts && !(in.settings_page && in.settings_updates)) {
    ToastCard card = *in.update_notice;
    card.count = 1;
    notice = container(container(column(view_toast(std::move(card))).spacing(10).align_items(Alignment::End))
                           .id(Id("update")))
                 .padding(Padding{0, 0, 10, 0});
  }
  if (!notice && toasts.empty()) return std::nullopt;

  Column stack = column().align_items(Alignment::End);
  if (notice) std::move(stack).push(std::move(*notice));
  const auto shown = layer_toasts(in, toasts, notice.has_value());
  const bool motion = motion_allowed();
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    const Toast& toast = **it;
    float c = 1;
    float p = 1;
    float t = 0;
    if (!toast.leaving_since) {
      t = seconds_between(toast.created, now);
      c = ease_out_cubic(std::min(1.f, t / 0.2f));
      p = t / 0.32f;
    } else {
      t = seconds_between(*toast.leaving_since, now);
      c = std::pow(1 - std::clamp((t - 0.12f) / 0.2f, 0.f, 1.f), 3.f);
      p = std::max(1 - t / 0.2f, 0.f);
    }
    Element card;
    if (motion && p < 0.999f) {
      const float e = ease_out_cubic(std::clamp(p, 0.f, 1.f));
      {
        OpacityScope fade(e);
        card = live_toast_element(toast);
      }
      card = slide_in(FadeWrapper(std::move(card), e), p, 120, 0);
    } else {
      card = live_toast_element(toast);
    }
    Element padded = container(std::move(card)).padding(Padding{0, 0, 10, 0});
    Element collapsed = CollapseWrapper(std::move(padded), motion ? c : 1.f);
    std::move(stack).push(container(std::move(collapsed)).id(Id("card " + std::to_string(toast.id))));
  }
  Element inner = container(std::move(stack))
                      .width(Length::fill())
                      .height(Length::fill())
                      .padding(Padding{layer_top_offset(in, now), 24, 24, 24})
                      .align_x(Alignment::End)
                      .align_y(Alignment::Start);
  const float right = in.friends_panel_open && !in.friends_page && !in.welcome_shows ? 320.f : 0.f;
  return Element(container(std::move(inner))
                     .width(Length::fill())
                     .height(Length::fill())
                     .padding(Padding{0, right, 0, 0}));
}

}  // namespace tarvik::app
