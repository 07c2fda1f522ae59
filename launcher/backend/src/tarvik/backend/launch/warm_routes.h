#pragma once
// The routes that start, show and cancel the background warm-up of a game version.
#include <functional>
#include <string_view>

#include "tarvik/backend/launch/warm.h"
#include "tarvik/json_io.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kUnknownGameVersion = "Unknown Minecraft version.";
inline constexpr const char* kTryAgainSoon = "Try again in a moment.";

// Starts `work` on a detached thread named "tarvik-warm"; false when no thread could be made.
using WarmThreadStarter = std::function<bool(std::function<void()> work)>;
bool start_warm_thread(std::function<void()> work);

// {"version", "phase", "fraction", "state"}; "fetching" while the job has no final word.
Json read_warm_state(const WarmJob& job);

// POST /versions/warm: the job in the slot after the request (the running or ready job of the
// same version stays; any other is cancelled and replaced).
Result<Json> start_version_warm(const std::filesystem::path& home, std::string_view version,
                                const WarmSteps& steps = default_warm_steps(),
                                const WarmThreadStarter& start = start_warm_thread);
// GET /versions/warm: the job's document, or null.
Json serve_warm_state();
// DELETE /versions/warm: {"ok": true}.
Json cancel_version_warm();

void register_warm_handlers();

}  // namespace tarvik
