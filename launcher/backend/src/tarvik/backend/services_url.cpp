#include "tarvik/backend/services_url.h"

#include <fcntl.h>

#include <cstdlib>

#include "tarvik/backend/documents.h"
#include "tarvik/json_io.h"
#include "tarvik/platform/storage.h"
#include "tarvik/text.h"
#include "tarvik/url.h"

namespace tarvik {

namespace fs = std::filesystem;

const ServicesAddressDefaults& services_address_defaults() {
  static const ServicesAddressDefaults defaults;
  return defaults;
}

std::string event_server_domain() {
  const char* env = std::getenv("TARVIK_EVENT_SERVER_DOMAIN");
  if (env && is_valid_utf8(env) && *env) return to_lower_ascii(env);
  return services_address_defaults().event_server_domain;
}

namespace {

std::string strip_trailing_slashes(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// The candidate from config/network.json: an address, none, or an error.
Result<std::optional<std::string>> candidate_from_document(const fs::path& home) {
  fs::path config = home / "config";
  fs::path doc = config / "network.json";
  if (!check_storage_target(config, TargetKind::Folder) || !check_storage_target(doc, TargetKind::File))
    return fail(document_unreadable());
  if (!entry_exists(doc)) return std::optional<std::string>();
  auto fd = open_no_follow(doc, O_RDONLY);
  if (!fd) return fail(document_unreadable());
  auto bytes = read_up_to(fd->get(), 65536 + 1);
  if (!bytes) return fail(document_unreadable());
  if (bytes->size() > 65536) return fail(503, kServicesNotConfigured);
  auto parsed = parse_json(*bytes);
  if (!parsed) return fail(503, kServicesNotConfigured);
  return json_text(*parsed, "serverUrl");
}

}  // namespace

Result<std::optional<std::string>> services_base_url(const fs::path& home) {
  const auto& defaults = services_address_defaults();
  std::optional<std::string> candidate;
  const char* env = std::getenv("TARVIK_SERVICES_BASE_URL");
  if (env && is_valid_utf8(env) && !trim_unicode(env).empty()) {
    candidate = env;
  } else {
    auto from_doc = candidate_from_document(home);
    if (!from_doc) return from_doc.failure();
    candidate = *from_doc;
  }
  std::string text = strip_trailing_slashes(candidate.value_or(defaults.default_base));
  if (text == defaults.partner_plain || text == defaults.partner_secure) return std::optional<std::string>();
  auto url = parse_url(trim_unicode(text));
  if (!url || url->host.empty() || url->has_credentials() || url->query || url->fragment)
    return fail(503, kServicesNotConfigured);
  bool loopback = url->host == "127.0.0.1" || url->host == "localhost" || url->host == "[::1]";
  if (!(url->scheme == "https" || (url->scheme == "http" && loopback))) return fail(503, kServicesNotConfigured);
  return std::optional<std::string>(strip_trailing_slashes(url->serialize()));
}

}  // namespace tarvik
