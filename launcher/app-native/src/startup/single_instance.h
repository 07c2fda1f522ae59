#pragma once
// One launcher per flavour and user: a later start hands its profile arguments to the running
// launcher and ends; the running launcher listens for them for its whole life.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/ui/subscription.h"

namespace tarvik::app {

inline constexpr std::string_view kProfileArgPrefix = "--profile=";
inline constexpr std::size_t kMaxForwardedArgBytes = 120;
inline constexpr std::size_t kForwardedQueue = 8;

// The arguments after the program path that start with "--profile=" and are shorter than 120
// bytes, in command-line order.
std::vector<std::string> kept_profile_args(const std::vector<std::string>& argv);

// What the listener hands over for the bytes of one client: UTF-8 with invalid sequences as
// U+FFFD, split at line feeds (a carriage return before a line feed goes with it, a final one
// stays), keeping the lines that start with "--profile=".
std::vector<std::string> read_forwarded_lines(std::string_view bytes);

// Where this flavour's socket of the current user lies; nothing when no safe folder exists.
std::optional<std::filesystem::path> single_instance_socket_path();

enum class SecondStart {
  Alone,       // no launcher of this flavour and user answers: the start goes on
  HandedOver,  // the running launcher took the arguments: exit with 0
  Failed,      // it answered but did not confirm: exit with 1, after one line on standard error
};
SecondStart hand_over_to_running_launcher(const std::vector<std::string>& argv);

// The listener as a subscription: one ForwardedArgs message (the kept lines) per client,
// through a queue of 8. It ends when another launcher already listens on the name.
ui::Subscription single_instance_stream();

}  // namespace tarvik::app
