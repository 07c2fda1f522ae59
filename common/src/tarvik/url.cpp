#include "tarvik/url.h"

#include <cctype>

#include "tarvik/text.h"

namespace tarvik {

namespace {

int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return -1;
}

bool is_special(std::string_view scheme) { return default_port(scheme) != -1 || scheme == "file"; }

// Characters WHATWG percent-encodes in a path.
bool path_needs_encoding(unsigned char c) {
  return c <= 0x20 || c >= 0x7F || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' || c == '`' ||
         c == '{' || c == '}';
}
bool query_needs_encoding(unsigned char c, bool special) {
  return c <= 0x20 || c >= 0x7F || c == '"' || c == '#' || c == '<' || c == '>' || (special && c == '\'');
}

std::string encode_with(std::string_view s, bool (*needs)(unsigned char)) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (needs(c)) {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

std::string normalise_path(std::string_view raw) {
  if (raw.empty()) return "/";
  std::vector<std::string> out;
  auto segs = split(raw.substr(1), '/');
  for (std::size_t i = 0; i < segs.size(); ++i) {
    std::string lower = to_lower_ascii(segs[i]);
    bool last = i + 1 == segs.size();
    if (lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e") {
      if (!out.empty()) out.pop_back();
      if (last) out.emplace_back();
    } else if (lower == "." || lower == "%2e") {
      if (last) out.emplace_back();
    } else {
      out.push_back(encode_with(segs[i], path_needs_encoding));
    }
  }
  std::string p;
  for (auto& s : out) p += "/" + s;
  return p.empty() ? "/" : p;
}

}  // namespace

int Url::effective_port() const { return port ? *port : default_port(scheme); }

std::string Url::origin() const {
  std::string s = scheme + "://" + host;
  if (port) s += ":" + std::to_string(*port);
  return s;
}

std::string Url::serialize() const {
  std::string s = scheme + "://";
  if (has_credentials()) {
    s += username;
    if (!password.empty()) s += ":" + password;
    s += "@";
  }
  s += host;
  if (port) s += ":" + std::to_string(*port);
  s += path;
  if (query) s += "?" + *query;
  if (fragment) s += "#" + *fragment;
  return s;
}

std::optional<Url> parse_url(std::string_view text) {
  std::string in;
  for (char c : text)
    if (c != '\t' && c != '\n' && c != '\r') in.push_back(c);
  std::string_view s = in;
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);

  Url u;
  auto colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(s[0])))
    return std::nullopt;
  for (std::size_t i = 0; i < colon; ++i) {
    char c = s[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  u.scheme = to_lower_ascii(s.substr(0, colon));
  s.remove_prefix(colon + 1);
  bool special = is_special(u.scheme);
  if (!special && !starts_with(s, "//")) return std::nullopt;  // opaque URLs are not ours
  while (!s.empty() && (s.front() == '/' || (special && s.front() == '\\'))) s.remove_prefix(1);

  std::size_t auth_end = 0;
  while (auth_end < s.size() && s[auth_end] != '/' && s[auth_end] != '?' && s[auth_end] != '#' &&
         !(special && s[auth_end] == '\\'))
    ++auth_end;
  std::string_view auth = s.substr(0, auth_end);
  s.remove_prefix(auth_end);

  auto at = auth.rfind('@');
  if (at != std::string_view::npos) {
    std::string_view cred = auth.substr(0, at);
    auth.remove_prefix(at + 1);
    auto c2 = cred.find(':');
    u.username = std::string(cred.substr(0, c2));
    if (c2 != std::string_view::npos) u.password = std::string(cred.substr(c2 + 1));
  }
  std::string_view hostport = auth;
  std::string_view port_text;
  bool has_port = false;
  if (!hostport.empty() && hostport.front() == '[') {
    auto close = hostport.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    u.host = to_lower_ascii(hostport.substr(0, close + 1));
    std::string_view rest = hostport.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port_text = rest.substr(1);
      has_port = true;
    }
    for (char c : u.host.substr(1, u.host.size() - 2))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return std::nullopt;
  } else {
    auto pc = hostport.rfind(':');
    if (pc != std::string_view::npos) {
      port_text = hostport.substr(pc + 1);
      has_port = true;
      hostport = hostport.substr(0, pc);
    }
    std::string host = to_lower_ascii(percent_decode(hostport));
    for (char c : host) {
      auto uc = static_cast<unsigned char>(c);
      if (uc <= 0x20 || uc == 0x7F || c == '#' || c == '%' || c == '/' || c == ':' || c == '<' || c == '>' ||
          c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '|')
        return std::nullopt;
    }
    u.host = host;
  }
  if (special && u.host.empty()) return std::nullopt;
  if (has_port && !port_text.empty()) {
    long value = 0;
    for (char c : port_text) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
      value = value * 10 + (c - '0');
      if (value > 65535) return std::nullopt;
    }
    if (static_cast<int>(value) != default_port(u.scheme)) u.port = static_cast<int>(value);
  }

  auto qpos = s.find('?');
  auto hpos = s.find('#');
  std::string_view path = s.substr(0, std::min(qpos, hpos));
  if (hpos != std::string_view::npos) u.fragment = std::string(s.substr(hpos + 1));
  if (qpos != std::string_view::npos && (hpos == std::string_view::npos || qpos < hpos)) {
    std::string_view q = s.substr(qpos + 1, hpos == std::string_view::npos ? std::string_view::npos : hpos - qpos - 1);
    std::string enc;
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char ch : q) {
      auto c = static_cast<unsigned char>(ch);
      if (query_needs_encoding(c, special)) {
        enc.push_back('%');
        enc.push_back(kHex[c >> 4]);
        enc.push_back(kHex[c & 15]);
      } else {
        enc.push_back(ch);
      }
    }
    u.query = enc;
  }
  std::string p(path);
  if (special)
    for (char& c : p)
      if (c == '\\') c = '/';
  u.path = normalise_path(p);
  return u;
}

std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hexval(s[i + 1]) >= 0 && hexval(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexval(s[i + 1]) * 16 + hexval(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::string form_decode(std::string_view s) {
  std::string plus(s);
  for (char& c : plus)
    if (c == '+') c = ' ';
  return utf8_lossy(percent_decode(plus));
}

std::string percent_encode(std::string_view s) {
  return encode_with(s, [](unsigned char c) {
    return !(std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~');
  });
}

std::vector<std::pair<std::string, std::string>> parse_form_fields(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& part : split(query, '&')) {
    if (part.empty()) continue;
    auto eq = part.find('=');
    if (eq == std::string::npos) out.emplace_back(form_decode(part), "");
    else out.emplace_back(form_decode(part.substr(0, eq)), form_decode(part.substr(eq + 1)));
  }
  return out;
}

}  // namespace tarvik
