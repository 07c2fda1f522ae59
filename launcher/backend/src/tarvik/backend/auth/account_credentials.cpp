#include "tarvik/backend/auth/account_credentials.h"

#include <limits>

#include "tarvik/backend/documents.h"
#include "tarvik/base64.h"
#include "tarvik/json_string.h"
#include "tarvik/text.h"

namespace tarvik {

namespace {

BackendError protect_failed() { return BackendError{kProtectFailed, 500}; }

// A string that wipes its whole buffer when it goes; sized up front so it never reallocates.
struct WipedText {
  std::string text;
  explicit WipedText(std::size_t capacity) { text.reserve(capacity); }
  WipedText(const WipedText&) = delete;
  WipedText& operator=(const WipedText&) = delete;
  ~WipedText() { wipe_string(text); }
  SecretBuffer take() {
    // Copy into a buffer of the exact size, then wipe the working one.
    std::string exact;
    exact.reserve(text.size());
    exact.assign(text);
    SecretBuffer out(std::move(exact));
    wipe_string(exact);  // a short text moves by copy and leaves its bytes behind
    return out;
  }
};

// A strict reader of the sealed payload. Strings are decoded straight into buffers that are
// wiped, so no copy of a token is left behind by a general-purpose parser.
class PayloadReader {
 public:
  explicit PayloadReader(std::string_view text) : s_(text) {}

  std::optional<Payload> read() {
    skip_ws();
    std::optional<Payload> out;
    if (peek('{')) out = read_object();
    else if (peek('[')) out = read_array();
    if (!out) return std::nullopt;
    skip_ws();
    if (pos_ != s_.size()) return std::nullopt;
    return out;
  }

 private:
  bool peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  bool eat(char c) {
    skip_ws();
    if (!peek(c)) return false;
    ++pos_;
    return true;
  }
  void skip_ws() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
  }
  bool literal(std::string_view word) {
    if (s_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  // Reads a string into `out` (or only checks it when `out` is null).
  bool string(std::string* out) {
    skip_ws();
    if (!peek('"')) return false;
    ++pos_;
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        if (out) *out += c;
        continue;
      }
      if (!read_json_escape(s_, pos_, out)) return false;
    }
    return false;
  }

  // Checks and passes over any value (members that are not ours).
  bool skip_value(int depth) {
    if (depth > 128) return false;
    skip_ws();
    if (peek('"')) return string(nullptr);
    if (peek('{')) {
      ++pos_;
      if (eat('}')) return true;
      do {
        if (!string(nullptr) || !eat(':') || !skip_value(depth + 1)) return false;
      } while (eat(','));
      return eat('}');
    }
    if (peek('[')) {
      ++pos_;
      if (eat(']')) return true;
      do {
        if (!skip_value(depth + 1)) return false;
      } while (eat(','));
      return eat(']');
    }
    if (literal("true") || literal("false") || literal("null")) return true;
    return skip_json_number(s_, pos_);
  }

  // A token text; the buffer never grows past the input's length.
  std::optional<SecretBuffer> token() {
    WipedText text(s_.size());
    if (!string(&text.text)) return std::nullopt;
    return text.take();
  }
  // A refresh token: a text, or null for none.
  bool optional_token(std::optional<SecretBuffer>& out) {
    skip_ws();
    if (literal("null")) {
      out.reset();
      return true;
    }
    auto t = token();
    if (!t) return false;
    out = std::move(t);
    return true;
  }

  std::optional<Payload> read_object() {
    ++pos_;
    std::optional<SecretBuffer> access;
    std::optional<SecretBuffer> refresh;
    bool refresh_seen = false;
    if (!eat('}')) {
      do {
        std::string key;
        if (!string(&key) || !eat(':')) return std::nullopt;
        if (key == "minecraftAccessToken") {
          if (access) return std::nullopt;
          skip_ws();
          access = token();
          if (!access) return std::nullopt;
        } else if (key == "microsoftRefreshToken") {
          if (refresh_seen) return std::nullopt;
          refresh_seen = true;
          if (!optional_token(refresh)) return std::nullopt;
        } else if (!skip_value(1)) {
          return std::nullopt;
        }
      } while (eat(','));
      if (!eat('}')) return std::nullopt;
    }
    if (!access) return std::nullopt;
    return Payload{std::move(*access), std::move(refresh)};
  }

  std::optional<Payload> read_array() {
    ++pos_;
    auto access = token();
    if (!access || !eat(',')) return std::nullopt;
    std::optional<SecretBuffer> refresh;
    if (!optional_token(refresh) || !eat(']')) return std::nullopt;
    return Payload{std::move(*access), std::move(refresh)};
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

// The entropy text bound into a seal: label, "|", account UUID.
std::string entropy_text(std::string_view label, std::string_view uuid) {
  std::string e;
  e.reserve(label.size() + 1 + uuid.size());
  e.append(label).append("|").append(uuid);
  return e;
}

// A time as the document reader gives it back (a non-negative number reads as unsigned), so
// that an entry built here equals the same entry read from the file.
Json stored_millis(std::int64_t millis) {
  if (millis >= 0) return Json(static_cast<std::uint64_t>(millis));
  return Json(millis);
}

}  // namespace

Result<SecretBuffer> protect_credentials(SecretStore& store, std::string_view data, std::string_view label,
                                         std::string_view account_uuid, SealDirection direction) {
  std::string entropy = entropy_text(label, account_uuid);
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  if (data.size() > kMax || entropy.size() > kMax) return fail(protect_failed());
  if (direction == SealDirection::Seal) {
    auto sealed = store.seal(data, entropy);
    if (!sealed) return fail(protect_failed());
    return SecretBuffer(std::move(sealed).value());
  }
  auto plain = store.unseal(data, entropy);
  if (!plain) return fail(protect_failed());
  return std::move(plain).value();
}

SecretBuffer write_credentials_payload(std::string_view access_token, std::string_view refresh_token) {
  WipedText text(6 * (access_token.size() + refresh_token.size()) + 64);
  text.text += "{\"minecraftAccessToken\":";
  append_json_string(text.text, access_token);
  if (!refresh_token.empty()) {
    text.text += ",\"microsoftRefreshToken\":";
    append_json_string(text.text, refresh_token);
  }
  text.text += '}';
  return text.take();
}

std::optional<Payload> read_payload(std::string_view bytes) {
  if (!is_valid_utf8(bytes)) return std::nullopt;
  return PayloadReader(bytes).read();
}

Result<SecretBuffer> unseal_account_tokens(const AccountStoreShared& shared,
                                           const std::optional<std::string>& credential_store,
                                           std::string_view account_uuid, std::string_view sealed_bytes) {
  if (!credential_store || *credential_store != kCredentialScheme) return fail(protect_failed());
  auto plain = protect_credentials(*shared.secrets, sealed_bytes, shared.settings.sealing_label, account_uuid,
                                   SealDirection::Unseal);
  if (plain || shared.settings.legacy_sealing_label.empty()) return plain;
  return protect_credentials(*shared.secrets, sealed_bytes, shared.settings.legacy_sealing_label, account_uuid,
                             SealDirection::Unseal);
}

const std::string& select_microsoft_app(const AccountStoreSettings& settings, const Json& entry) {
  if (entry.is_object()) {
    auto it = entry.find("microsoftApp");
    if (it != entry.end() && it->is_string() && it->get_ref<const std::string&>() == settings.microsoft_client_id)
      return settings.microsoft_client_id;
  }
  return settings.legacy_microsoft_client_id;
}

Result<std::pair<std::string, Json>> build_microsoft_account_entry(AccountStoreShared& shared,
                                                                   const SignedInAccount& account,
                                                                   const Json* credential_store) {
  if (credential_store && !(credential_store->is_string() && *credential_store == kCredentialScheme))
    return fail(protect_failed());
  SecretBuffer plain =
      write_credentials_payload(account.minecraft_access_token.view(), account.microsoft_refresh_token.view());
  auto sealed = protect_credentials(*shared.secrets, plain.view(), shared.settings.sealing_label, account.uuid,
                                    SealDirection::Seal);
  plain.clear();
  if (!sealed) return sealed.failure();
  Json entry = {{"accountType", "MICROSOFT"},
                {"uuid", account.uuid},
                {"username", account.username},
                {"accessTokenExpiresAtEpochMillis", stored_millis(account.expires_at_millis)},
                {"protectedCredentials", base64_encode(sealed->view())},
                {"microsoftApp", account.microsoft_app}};
  if (account.skin_url) entry["skinUrl"] = *account.skin_url;
  return std::pair<std::string, Json>{kCredentialScheme, std::move(entry)};
}

namespace {

// Replaces the stored tokens and skin of `target` with the members of `fresh`; other members
// of `target` stay.
void merge_account_entry(Json& target, const Json& fresh) {
  for (const char* member : {"minecraftAccessToken", "microsoftRefreshToken", "accessToken", "refreshToken", "skinUrl"})
    target.erase(member);
  for (const auto& [name, value] : fresh.items()) target[name] = value;
}

}  // namespace

Status store_signed_in_account(BackendState& state, const SignedInAccount& account) {
  auto step = [&](Json& doc, AccountStepContext& ctx) -> Status {
    TARVIK_TRY(track_account_document(doc, ctx.memo));
    const Json* store = nullptr;
    if (auto it = doc.find("credentialStore"); it != doc.end()) {
      if (!it->is_string()) return fail(document_unreadable());
      store = &*it;
    }
    auto keys = account_keys(doc);
    if (!keys) return keys.failure();
    auto built = build_microsoft_account_entry(ctx.shared, account, store);
    if (!built) return built.failure();
    auto key = read_account_entry(built->second);
    if (!key) return key.failure();
    Json& accounts = doc["accounts"];
    bool updated = false;
    for (std::size_t i = 0; i < keys->size(); ++i) {
      if ((*keys)[i] != *key) continue;
      merge_account_entry(accounts[i], built->second);
      updated = true;
      break;
    }
    if (!updated) accounts.push_back(std::move(built->second));
    doc["credentialStore"] = built->first;
    doc["activeUuid"] = *key;
    ctx.fingerprint = account_selection_fingerprint(doc);
    return {};
  };
  return with_account_document(state, step, AccountWrite::Selection);
}

Result<ActiveAccount> store_refreshed_account(BackendState& state, const ActiveAccount& expected,
                                              const SignedInAccount& refreshed) {
  std::optional<ActiveAccount> fresh;
  auto step = [&](Json& doc, AccountStepContext& ctx) -> Status {
    TARVIK_TRY(track_account_document(doc, ctx.memo));
    auto current = read_active_account(doc, ctx.memo.token);
    if (!current) return current.failure();
    if (!same_active_account(*current, expected)) return fail(409, kAccountChanged);
    const Json* store = nullptr;
    if (auto it = doc.find("credentialStore"); it != doc.end()) store = &*it;
    auto built = build_microsoft_account_entry(ctx.shared, refreshed, store);
    if (!built) return built.failure();
    auto key = read_account_entry(built->second);
    if (!key || *key != expected.key) return fail(409, kAccountChanged);
    auto index = find_active_account(doc);
    if (!index) return index.failure();
    Json& entry = doc["accounts"][*index];
    if (!entry.is_object() || !built->second.is_object()) return fail(document_unreadable());
    merge_account_entry(entry, built->second);
    doc["credentialStore"] = built->first;
    auto after = read_active_account(doc, ctx.memo.token);
    if (!after) return after.failure();
    fresh = std::move(after).value();
    ctx.fingerprint = account_selection_fingerprint(doc);
    return {};
  };
  TARVIK_TRY(with_account_document(state, step, AccountWrite::KeepToken));
  return std::move(*fresh);
}

}  // namespace tarvik
