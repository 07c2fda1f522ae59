#pragma once
// The application's message family: one tag per row of messages.def, and the payload
// records that more than one message shares. A message carries its payload as a shared,
// immutable value; handlers read it with `Message::get<T>()` and copy what they keep.
#include <cstdint>
#include <string>

#include "tarvik/json_io.h"
#include "tarvik/ui/message.h"

namespace tarvik::app {

#include "app/messages.def"

TARVIK_DECLARE_MESSAGES(AppMsg, TARVIK_APP_MESSAGES);

using ui::Message;

inline constexpr std::uint32_t kAppMessageCount = 323;

// A bridge reply that also names the profile it was about (LaunchReply, StopReply).
struct ProfileReply {
  Json reply;
  std::string profile_id;
};

// SetUiSetting: a settings key ("ui:" prefix for interface keys) and its new value.
struct UiSetting {
  std::string key;
  Json value;
};

// SetSetting: a key and a text value.
struct TextSetting {
  std::string key;
  std::string value;
};

// Two texts handed on together (OpenWorld and its aliases: profile id, world).
struct TextPair {
  std::string first;
  std::string second;
};

// A row of a list and a switch state (ImportItemToggled).
struct IndexFlag {
  std::uint64_t index = 0;
  bool on = false;
};

// A row of a list and a text (ImportItemRenamed).
struct IndexText {
  std::uint64_t index = 0;
  std::string text;
};

// A key and a switch state (ToggleContent).
struct KeyFlag {
  std::string key;
  bool on = false;
};

// GuideStep: whether the guide stays open, and the step it shows.
inline constexpr std::uint32_t kGuideSteps = 6;
struct GuideMove {
  bool open = false;
  std::uint32_t step = 0;
};

// The tag of an application message, when it is one.
inline std::optional<AppMsg> app_tag(const Message& m) { return m.tag_as<AppMsg>(); }

}  // namespace tarvik::app
