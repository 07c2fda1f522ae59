#include "tarvik/backend/auth/sign_in_secrets.h"

#include "tarvik/digest.h"
#include "tarvik/json_string.h"
#include "tarvik/random.h"
#include "tarvik/text.h"

namespace tarvik {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Form decoding ("+" is a space, percent escapes, invalid UTF-8 replaced) into a buffer that is
// wiped, since a value may be an authorization code.
SecretBuffer form_decode_secret(std::string_view s) {
  std::string raw;
  raw.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '+') {
      raw += ' ';
    } else if (c == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      raw += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      raw += c;
    }
  }
  if (is_valid_utf8(raw)) return SecretBuffer(std::move(raw));
  std::string lossy = utf8_lossy(raw);
  wipe_string(raw);
  return SecretBuffer(std::move(lossy));
}

}  // namespace

std::string base64url_encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (bytes.size() - i == 1) {
    unsigned v = at(i) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
  } else if (bytes.size() - i == 2) {
    unsigned v = (at(i) << 16) | (at(i + 1) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

Result<SecretBuffer> random_urlsafe_token() {
  unsigned char bytes[32];
  bool ok = system_random(bytes, sizeof bytes);
  if (!ok) {
    wipe_memory(bytes, sizeof bytes);
    return fail(500, kSignInUnavailable);
  }
  std::string text = base64url_encode(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
  wipe_memory(bytes, sizeof bytes);
  return SecretBuffer(std::move(text));
}

std::string pkce_challenge(std::string_view verifier) {
  auto digest = sha256_digest(verifier);
  return base64url_encode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::optional<RedirectQuery> read_redirect_query(const Url& address) {
  RedirectQuery out;
  if (!address.query) return out;
  std::string_view query = *address.query;
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (part.empty()) continue;
    auto eq = part.find('=');
    SecretBuffer key = form_decode_secret(part.substr(0, eq));
    SecretBuffer value = form_decode_secret(eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1));
    if (out.find(key.view()) != out.end()) return std::nullopt;
    out.emplace(std::string(key.view()), std::move(value));
  }
  return out;
}

std::optional<std::string_view> read_callback_state(const RedirectQuery& query) {
  auto it = query.find("state");
  if (it == query.end()) return std::nullopt;
  return it->second.view();
}

bool read_callback_error(const RedirectQuery& query) { return query.find("error") != query.end(); }

std::optional<SecretBuffer> read_callback_code(RedirectQuery& query) {
  auto it = query.find("code");
  if (it == query.end()) return std::nullopt;
  SecretBuffer code = std::move(it->second);
  query.erase(it);
  return code;
}

bool token_text_ok(std::string_view text) {
  if (text.empty() || text.size() > kMaxOutsideText) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c == 127) return false;
    // U+0080 to U+009F are written as C2 80 to C2 9F.
    if (c == 0xC2 && i + 1 < text.size()) {
      auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
  }
  return true;
}

std::optional<SecretBuffer> check_callback_value(std::optional<SecretBuffer> value) {
  if (!value || !token_text_ok(value->view())) return std::nullopt;
  return value;
}

SecretBuffer write_account_token_payload(std::string_view access_token, const std::optional<std::string_view>& refresh) {
  std::string text;
  text.reserve(128 + 6 * (access_token.size() + (refresh ? refresh->size() : 0)));
  text += "{\"minecraftAccessToken\":";
  append_json_string(text, access_token);
  text += ",\"microsoftRefreshToken\":";
  if (refresh) append_json_string(text, *refresh);
  else text += "null";
  text += '}';
  return SecretBuffer(std::move(text));
}

}  // namespace tarvik
