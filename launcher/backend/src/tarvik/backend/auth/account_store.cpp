#include "tarvik/backend/auth/account_store.h"

#include <cstring>

#include "tarvik/backend/auth/offline_uuid.h"
#include "tarvik/backend/documents.h"
#include "tarvik/digest.h"
#include "tarvik/platform/known_folders.h"
#include "tarvik/text.h"
#include "tarvik/uuid.h"

namespace tarvik {

namespace {

BackendError unreadable() { return document_unreadable(); }

bool valid_username(const Json& v) { return v.is_string() && is_valid_offline_name(v.get_ref<const std::string&>()); }

// A secret store that is not there: every operation fails as the system store would.
class MissingSecretStore final : public SecretStore {
 public:
  Result<std::string, IoError> seal(std::string_view, std::string_view) override { return fail(error()); }
  Result<SecretBuffer, IoError> unseal(std::string_view, std::string_view) override { return fail(error()); }
  Result<std::optional<Credential>, IoError> read_credential(std::string_view) override { return fail(error()); }
  Result<void, IoError> write_credential(std::string_view, std::string_view, std::string_view) override {
    return fail(error());
  }
  Result<bool, IoError> delete_credential(std::string_view) override { return fail(error()); }

 private:
  static IoError error() {
    return IoError{std::make_error_code(std::errc::no_such_file_or_directory), "No folder for the user's secrets"};
  }
};

}  // namespace

std::shared_ptr<AccountStoreShared> make_account_store_shared() {
  auto shared = std::make_shared<AccountStoreShared>();
  if (auto folder = user_secret_folder(KnownFolders())) shared->secrets = std::make_shared<FileSecretStore>(*folder);
  else shared->secrets = std::make_shared<MissingSecretStore>();
  return shared;
}

AccountStoreShared& account_store(BackendState& state) { return *state.accounts; }

std::optional<std::string> simple_uuid(std::string_view text) {
  auto canonical = parse_uuid(text);
  if (!canonical) return std::nullopt;
  std::string out;
  out.reserve(32);
  for (char c : *canonical)
    if (c != '-') out += c;
  return out;
}

Result<std::string> read_account_entry(const Json& entry) {
  if (!entry.is_object()) return fail(unreadable());
  std::string type = "MICROSOFT";
  if (auto it = entry.find("accountType"); it != entry.end() && !it->is_null()) {
    if (!it->is_string()) return fail(unreadable());
    type = it->get<std::string>();
    if (type != "MICROSOFT" && type != "OFFLINE") return fail(unreadable());
  }
  auto name = entry.find("username");
  if (name == entry.end() || !valid_username(*name)) return fail(unreadable());
  auto uuid = entry.find("uuid");
  if (uuid == entry.end() || !uuid->is_string()) return fail(unreadable());
  auto simple = simple_uuid(uuid->get_ref<const std::string&>());
  if (!simple) return fail(unreadable());
  return type + ":" + *simple;
}

Result<std::size_t> find_account_by_id(const std::vector<std::string>& keys, std::string_view id, BareUuid bare) {
  std::optional<std::string> type;
  std::string_view uuid_text = id;
  if (auto colon = id.find(':'); colon != std::string_view::npos) {
    type = to_lower_ascii(id.substr(0, colon));
    if (*type != "offline" && *type != "microsoft") return fail(400, kInvalidAccountId);
    uuid_text = id.substr(colon + 1);
  } else if (bare == BareUuid::Refused) {
    return fail(400, kInvalidAccountId);
  }
  auto uuid = simple_uuid(uuid_text);
  if (!uuid) return fail(400, kInvalidAccountId);
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::string_view key = keys[i];
    auto colon = key.find(':');
    if (colon == std::string_view::npos || key.substr(colon + 1) != *uuid) continue;
    if (type && to_lower_ascii(key.substr(0, colon)) != *type) continue;
    if (found) return fail(409, kAmbiguousAccount);
    found = i;
  }
  if (!found) return fail(404, kAccountNotFound);
  return *found;
}

Status upgrade_account_document(Json& doc) {
  if (!doc.is_object()) return fail(unreadable());
  if (doc.contains("accounts")) return {};
  if (doc.contains("uuid")) {
    Json old = std::move(doc);
    Json upgraded = Json::object();
    if (auto it = old.find("credentialStore"); it != old.end()) {
      upgraded["credentialStore"] = std::move(*it);
      old.erase("credentialStore");
    }
    upgraded["accounts"] = Json::array({std::move(old)});
    doc = std::move(upgraded);
    return {};
  }
  if (doc.empty()) {
    doc["accounts"] = Json::array();
    return {};
  }
  return fail(unreadable());
}

Result<std::vector<std::string>> account_keys(const Json& doc) {
  auto it = doc.find("accounts");
  if (it == doc.end() || !it->is_array()) return fail(unreadable());
  std::vector<std::string> keys;
  keys.reserve(it->size());
  for (const auto& entry : *it) {
    auto key = read_account_entry(entry);
    if (!key) return key.failure();
    keys.push_back(std::move(key).value());
  }
  return keys;
}

Result<std::size_t> find_active_account(const Json& doc) {
  if (!doc.is_object()) return fail(unreadable());
  auto keys = account_keys(doc);
  if (!keys) return keys.failure();
  auto active = doc.find("activeUuid");
  if (active == doc.end() || active->is_null()) {
    if (keys->empty()) return fail(401, kChooseAccount);
    return std::size_t{0};
  }
  if (!active->is_string()) return fail(401, kChooseAccount);
  return find_account_by_id(*keys, active->get_ref<const std::string&>(), BareUuid::Allowed);
}

SelectionFingerprint account_selection_fingerprint(const Json& doc) {
  auto index = find_active_account(doc);
  if (!index) return std::nullopt;
  auto active = doc.find("activeUuid");
  auto store = doc.find("credentialStore");
  Json parts = Json::array({doc["accounts"][*index], active == doc.end() ? Json(nullptr) : *active,
                            store != doc.end(), store == doc.end() ? Json(nullptr) : *store});
  std::string text = to_compact(parts);
  auto digest = sha256_digest(text);
  wipe_string(text);
  std::array<unsigned char, 32> out{};
  std::memcpy(out.data(), digest.data(), out.size());
  return out;
}

Result<ActiveAccount> read_active_account(const Json& doc, const SelectionTokenRef& token) {
  auto index = find_active_account(doc);
  if (!index) return index.failure();
  ActiveAccount account;
  account.entry = doc["accounts"][*index];
  if (auto store = doc.find("credentialStore"); store != doc.end()) {
    if (!store->is_string()) return fail(unreadable());
    account.credential_store = store->get<std::string>();
  }
  auto key = read_account_entry(account.entry);
  if (!key) return key.failure();
  account.key = std::move(key).value();
  account.token = token;
  return account;
}

bool same_active_account(const ActiveAccount& a, const ActiveAccount& b) {
  return a.key == b.key && a.token == b.token && json_values_equal(a.entry, b.entry) &&
         a.credential_store == b.credential_store;
}

Status track_account_document(Json& doc, AccountSelectionMemo& memo) {
  if (auto upgraded = upgrade_account_document(doc); !upgraded) {
    memo.reset();
    return upgraded;
  }
  auto fingerprint = account_selection_fingerprint(doc);
  if (fingerprint != memo.fingerprint) {
    memo.token = new_selection_token();
    memo.fingerprint = fingerprint;
  }
  return {};
}

Result<PreparedAccounts> prepare_account_document(Json& doc, AccountSelectionMemo& memo, bool tolerate_conflict) {
  TARVIK_TRY(track_account_document(doc, memo));
  PreparedAccounts out;
  std::optional<std::string> stored;
  if (auto active = doc.find("activeUuid"); active != doc.end() && !active->is_null()) {
    if (!active->is_string()) return fail(unreadable());
    stored = active->get<std::string>();
  }
  auto keys = account_keys(doc);
  if (!keys) return keys.failure();
  out.keys = std::move(keys).value();
  auto first = [&]() -> std::optional<std::string> {
    if (out.keys.empty()) return std::nullopt;
    return out.keys.front();
  };
  if (!stored) {
    out.active_key = first();
    return out;
  }
  auto found = find_account_by_id(out.keys, *stored, BareUuid::Allowed);
  if (found) {
    out.active_key = out.keys[*found];
  } else if (found.error().status == 404) {
    out.active_key = first();
  } else if (found.error().status == 409 && tolerate_conflict) {
    out.active_key.reset();
  } else {
    return found.failure();
  }
  return out;
}

Status with_account_document(BackendState& state, const AccountStep& step, AccountWrite write) {
  AccountStoreShared& shared = account_store(state);
  auto memo = shared.memo.lock();
  if (memo.poisoned()) return fail(unreadable());
  AccountStepContext ctx{*memo, shared, std::nullopt};
  DocumentOptions options;
  options.damage = DamagePolicy::Refuse;
  options.on_damaged = [&] { memo->reset(); };
  auto op = [&](DocumentView& view) -> Status { return step(view.doc, ctx); };
  Status done = write == AccountWrite::None ? read_saved_document(state.home, kAccountDocument, op, options)
                                            : update_saved_document(state.home, kAccountDocument, op, options);
  if (!done) return done;
  if (write == AccountWrite::Selection) memo->token = new_selection_token();
  if (!ctx.fingerprint) return fail(unreadable());
  memo->fingerprint = *ctx.fingerprint;
  return {};
}

}  // namespace tarvik
