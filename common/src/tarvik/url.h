#pragma once
// URL parsing (the parts of the WHATWG rules that our addresses need), percent coding and
// form-urlencoded query fields.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvik {

struct Url {
  std::string scheme;  // lower case
  std::string username;
  std::string password;
  std::string host;          // lower case; IPv6 kept in brackets
  std::optional<int> port;   // absent when default for the scheme
  std::string path;          // "/" at least for http(s)
  std::optional<std::string> query;     // present even when empty ("?")
  std::optional<std::string> fragment;  // present even when empty ("#")

  bool has_credentials() const { return !username.empty() || !password.empty(); }
  // Normalised text: scheme://[user[:pass]@]host[:port]path[?query][#fragment]
  std::string serialize() const;
  // scheme://host[:port]
  std::string origin() const;
  int effective_port() const;
};

// Parses an absolute http, https (or other hierarchical) URL. Leading and trailing C0
// controls and spaces are trimmed; tabs and line breaks are removed, as browsers do.
std::optional<Url> parse_url(std::string_view text);

// "%XX" escapes decoded; a "%" not followed by two hexadecimal digits stays as it is.
std::string percent_decode(std::string_view s);
// "+" as space, then percent escapes decoded, then lossy UTF-8.
std::string form_decode(std::string_view s);
// Encodes everything except unreserved characters.
std::string percent_encode(std::string_view s);

// name/value pairs of a query text in order (empty pairs skipped, a pair without "=" has an
// empty value).
std::vector<std::pair<std::string, std::string>> parse_form_fields(std::string_view query);

}  // namespace tarvik
