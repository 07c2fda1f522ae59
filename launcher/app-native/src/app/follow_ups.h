#pragma once
// Work that handlers hand off after their own changes: the one welcome toast after the
// first setup, the pings of the servers Home lists, and the toasts and reloads that an
// install, a file drop or a restore ends with.
#include <string>
#include <variant>
#include <vector>

#include "app/app.h"

namespace tarvik::app {

inline constexpr std::size_t kServerPingLimit = 12;
inline constexpr std::uint8_t kSparkleIcon = 28;

// Once per settings document and never during the tour.
AppTask welcome_once(App& app);
// GET /servers/ping for the first 12 distinct addresses of the featured and saved servers.
AppTask ping_known_servers(const App& app);

struct OutcomeToast {
  std::string title;
  std::string body;
  bool ok = false;
};
struct OutcomeRefresh {};
struct OutcomeCheckUpdates {
  std::vector<std::string> files;
};
using InstallOutcome = std::variant<OutcomeToast, OutcomeRefresh, OutcomeCheckUpdates>;
AppTask apply_install_outcomes(App& app, const std::vector<InstallOutcome>& outcomes);

}  // namespace tarvik::app
