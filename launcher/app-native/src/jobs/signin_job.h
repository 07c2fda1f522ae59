#pragma once
// The sign-in window job: runs `tarvik-signin` with the authorization address, waits until the
// window closes and hands back the redirect address it printed, or its exit code.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/request_tasks.h"

namespace tarvik::app {

inline constexpr const char* kSignInProgramName = "tarvik-signin";
// Output past this is read and dropped: the window's answer is one short line.
inline constexpr std::size_t kSignInOutputLimit = 64 * 1024;

// The redirect address of the first "callback <address>" line of `output` (decoded as UTF-8,
// invalid sequences replaced), trimmed of white space; none when no line qualifies.
std::optional<std::string> read_callback_line(std::string_view output);

// Runs `program` (which must be a plain file, not a link) with the address as its one
// argument. Code 4 when it is missing, not a plain file or cannot be started.
SignInOutcome run_sign_in_helper(const std::filesystem::path& program, const std::string& address);

// The sign-in window program beside the running launcher, run by `run_sign_in_helper`.
SignInHelper sign_in_helper();

}  // namespace tarvik::app
