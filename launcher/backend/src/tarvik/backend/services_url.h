#pragma once
// The base address of the maker's online services (news, shield, social, party, voice).
#include <filesystem>
#include <optional>
#include <string>

#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kServicesNotConfigured = "Tarvik's online services are not configured yet.";

// Built-in addresses. They are settings: TARVIK_SERVICES_BASE_URL or config/network.json
// override the default; the partner addresses mean "no services address".
struct ServicesAddressDefaults {
  std::string default_base = "https://services.tarvik.invalid/network";
  std::string partner_plain = "http://play.partner.invalid";
  std::string partner_secure = "https://play.partner.invalid";
  // The two-label domain under which the services name their event servers.
  std::string event_server_domain = "tarvik-events.invalid";
};
const ServicesAddressDefaults& services_address_defaults();

// The event servers' domain, lower case: TARVIK_EVENT_SERVER_DOMAIN when set, else the built-in one.
std::string event_server_domain();

// The address without trailing "/", nothing in the partner case, or an error.
Result<std::optional<std::string>> services_base_url(const std::filesystem::path& home);

}  // namespace tarvik
