#pragma once
// The account routes (list, choose, remove, remove all, add an offline name) and the reads of
// the active account that every route acting for the player uses: read it, do the slow work
// without locks, then confirm it before committing.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tarvik/backend/auth/account_store.h"

namespace tarvik {

// The reply of every account route; with `write_back` the document's `activeUuid` is set to
// the active key. Fills the step's fingerprint slot.
Json build_accounts_reply(Json& doc, const std::optional<std::string>& active_key, bool write_back,
                          AccountStepContext& ctx);

// GET /accounts.
Result<Json> read_accounts_locked(BackendState& state);
// DELETE /accounts.
Result<Json> serve_delete_accounts(BackendState& state);
// POST /accounts/active (remove false) and DELETE /accounts/{id} (remove true).
Result<Json> serve_account_selection(BackendState& state, std::string_view id, bool remove);
// The step of POST /accounts/offline: adds the name once and makes it active.
Result<Json> store_offline_account(BackendState& state, const std::string& key, const std::string& name,
                                   const std::string& uuid);

// The active account, read under the lock.
Result<ActiveAccount> read_active_account_locked(BackendState& state);
// The active account again, refused with 409 when it is no longer the one `expected` read.
Result<ActiveAccount> active_account_route(BackendState& state, const ActiveAccount& expected);
// The same check as an account step, for callers running their own read-only transaction.
Status confirm_active_account(Json& doc, AccountStepContext& ctx, const ActiveAccount& expected,
                              std::optional<ActiveAccount>& out_account);

// The last checks before a game starts. The launch supplies its steps: the profile inspection
// (the fingerprint of the profile as it is now), the launch command step, and the dropping of
// the prepared launch on failure.
struct LaunchFinalCheck {
  ActiveAccount account;
  std::shared_ptr<std::atomic<bool>> cancelled;
  std::optional<std::string> accepted_fingerprint;
  std::function<Result<std::string>()> inspect_profile;
  std::function<Status()> write_launch_command;
  std::function<void()> drop_prepared_launch;
};
// Cancellation, the profile check, then the launch command step.
Status launch_cancel_check(LaunchFinalCheck& launch);
// The account step that confirms the launch's account in all four parts and then runs
// `launch_cancel_check`, so no account change can come between the check and the command.
Status switch_active_account(Json& doc, AccountStepContext& ctx, LaunchFinalCheck& launch);
// Runs the above in a read-only account transaction.
Status switch_active_account_locked(BackendState& state, LaunchFinalCheck& launch);

void register_account_handlers();

}  // namespace tarvik
