#pragma once
// The game account document `account.json`: its keys, the upgrade of older shapes, the active
// account, the change tracking of the selection, and the one transaction every account
// operation runs in (the in-process account store lock, then `account.json.lock`).
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/sign_in_settings.h"
#include "tarvik/backend/backend_state.h"
#include "tarvik/backend/documents.h"
#include "tarvik/json_io.h"
#include "tarvik/locked.h"
#include "tarvik/platform/secret_store.h"
#include "tarvik/result.h"

namespace tarvik {

inline constexpr const char* kAccountDocument = "account.json";
inline constexpr const char* kCredentialScheme = "dpapi-v1";
inline constexpr const char* kProtectFailed = "Could not protect the account credentials in the system credential store.";
inline constexpr const char* kChooseAccount = "Choose an account before starting Minecraft.";
// The same sentence answers a malformed account identifier and a document grown too large.
inline constexpr const char* kInvalidAccountId = kDocumentTooLarge;
inline constexpr const char* kAccountNotFound = "Account not found.";
inline constexpr const char* kAmbiguousAccount = "Choose an account by type and UUID.";
inline constexpr const char* kAccountChanged = "The selected account changed. Start Minecraft again.";
inline constexpr const char* kOfflineRule = "Use 3–16 letters, numbers or underscores for your Minecraft username.";

// Settings of the account store, with the build's defaults.
struct AccountStoreSettings {
  // Bound into every seal of the account tokens (with "|" and the account UUID); 35 ASCII
  // characters that must stay the same for every build reading the same documents.
  std::string sealing_label = "Tarvik game account credentials v01";
  // A label of earlier builds, tried second when unsealing; empty when there is none.
  std::string legacy_sealing_label;
  // The client registration new sign-ins use (the build's), and the one every other stored
  // account is refreshed with.
  std::string microsoft_client_id = std::string(kMicrosoftClientId);
  std::string legacy_microsoft_client_id = "b7e1f0a2-3c95-4d68-a1f4-62c8e90d57b3";
};

// Identity of one selection epoch; only the object's identity matters.
struct SelectionToken {};
using SelectionTokenRef = std::shared_ptr<const SelectionToken>;
using SelectionFingerprint = std::optional<std::array<unsigned char, 32>>;

inline SelectionTokenRef new_selection_token() { return std::make_shared<const SelectionToken>(); }

struct AccountSelectionMemo {
  SelectionTokenRef token = new_selection_token();
  SelectionFingerprint fingerprint;

  void reset() {
    token = new_selection_token();
    fingerprint.reset();
  }
};

// The account store's part of the back-end state. The memo's lock is the account store lock:
// every transaction on `account.json` takes it before the lock file.
struct AccountStoreShared {
  Locked<AccountSelectionMemo> memo;
  std::shared_ptr<SecretStore> secrets;
  AccountStoreSettings settings;
};

// The active game account as read under the lock; a snapshot whose token tells later whether
// it is still the current selection.
struct ActiveAccount {
  std::string key;
  std::optional<std::string> credential_store;
  Json entry;
  SelectionTokenRef token;
};

// --- keys and lookups ---

// The UUID as 32 lower-case hexadecimal digits, from any usual written form.
std::optional<std::string> simple_uuid(std::string_view text);
// "MICROSOFT" or "OFFLINE", ":" and the UUID as 32 digits; 500 for an entry without a valid
// type, name or UUID.
Result<std::string> read_account_entry(const Json& entry);
enum class BareUuid { Refused, Allowed };
// The position of the one key that `id` names: 400 for a malformed id (an id without a type is
// malformed unless `bare` allows it, as for the stored `activeUuid` of older documents), 404
// when none matches, 409 when several do.
Result<std::size_t> find_account_by_id(const std::vector<std::string>& keys, std::string_view id,
                                       BareUuid bare = BareUuid::Refused);
// Brings an older document into the list shape; 500 for any other shape.
Status upgrade_account_document(Json& doc);
// The keys of every entry, in document order; 500 when `accounts` is no array or an entry is
// unreadable.
Result<std::vector<std::string>> account_keys(const Json& doc);
// The position of the active entry: 401 when there is no account or `activeUuid` is neither text
// nor null, else as the lookup of the stored key.
Result<std::size_t> find_active_account(const Json& doc);
// Digest of the active entry, `activeUuid`, whether `credentialStore` is present and its value;
// nothing when there is no active account.
SelectionFingerprint account_selection_fingerprint(const Json& doc);
Result<ActiveAccount> read_active_account(const Json& doc, const SelectionTokenRef& token);
// Same key, same token, equal entries and equal credential stores.
bool same_active_account(const ActiveAccount& a, const ActiveAccount& b);

// --- the transaction ---

// What an account step sees besides the document.
struct AccountStepContext {
  AccountSelectionMemo& memo;
  AccountStoreShared& shared;
  // The fingerprint of the document as the step leaves it; a step must fill it.
  std::optional<SelectionFingerprint> fingerprint;
};
using AccountStep = std::function<Status(Json& doc, AccountStepContext& ctx)>;

enum class AccountWrite {
  None,       // read only: the selection token stays
  Selection,  // a write of an account route or a sign-in: a fresh token
  KeepToken,  // the launch's write-back of refreshed tokens: the token stays
};

// Runs `step` on `account.json` under both locks and, for a write, writes the document back
// when the step succeeded. A damaged document is refused (never set aside) and resets the memo.
Status with_account_document(BackendState& state, const AccountStep& step, AccountWrite write);

// The shared start of every account step: the upgrade, the selection tracking, the keys and the
// normalised active key (a stored key naming no account gives the first account; two matches
// give none when `tolerate_conflict`, else 409).
struct PreparedAccounts {
  std::vector<std::string> keys;
  std::optional<std::string> active_key;
};
Result<PreparedAccounts> prepare_account_document(Json& doc, AccountSelectionMemo& memo, bool tolerate_conflict);
// Upgrade and selection tracking alone (the first two steps of the above).
Status track_account_document(Json& doc, AccountSelectionMemo& memo);

AccountStoreShared& account_store(BackendState& state);

}  // namespace tarvik
