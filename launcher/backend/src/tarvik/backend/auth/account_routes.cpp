#include "tarvik/backend/auth/account_routes.h"

#include "tarvik/backend/auth/vault.h"
#include "tarvik/backend/route_handlers.h"
#include "tarvik/text.h"

namespace tarvik {

Json build_accounts_reply(Json& doc, const std::optional<std::string>& active_key, bool write_back,
                          AccountStepContext& ctx) {
  Json list = Json::array();
  for (const auto& entry : doc["accounts"]) {
    // Every entry was read by the preparation; a key that cannot be made is skipped.
    auto key = read_account_entry(entry);
    if (!key) continue;
    auto colon = key->find(':');
    list.push_back({{"active", active_key && *active_key == *key},
                    {"name", entry["username"]},
                    {"type", to_lower_ascii(std::string_view(*key).substr(0, colon))},
                    {"uuid", key->substr(colon + 1)}});
  }
  if (write_back) doc["activeUuid"] = active_key ? Json(*active_key) : Json(nullptr);
  ctx.fingerprint = account_selection_fingerprint(doc);
  return Json{{"accounts", std::move(list)},
              {"active", active_key ? Json(*active_key) : Json(nullptr)},
              {"microsoftConfigured", true},
              {"offlineRule", kOfflineRule}};
}

namespace {

// Runs a step that answers an accounts reply.
Result<Json> run_reply_step(BackendState& state, AccountWrite write,
                            const std::function<Result<Json>(Json&, AccountStepContext&)>& step) {
  std::optional<Json> reply;
  auto run = [&](Json& doc, AccountStepContext& ctx) -> Status {
    auto r = step(doc, ctx);
    if (!r) return r.failure();
    reply = std::move(r).value();
    return {};
  };
  TARVIK_TRY(with_account_document(state, run, write));
  return std::move(*reply);
}

}  // namespace

Result<Json> read_accounts_locked(BackendState& state) {
  return run_reply_step(state, AccountWrite::None, [](Json& doc, AccountStepContext& ctx) -> Result<Json> {
    auto prepared = prepare_account_document(doc, ctx.memo, false);
    if (!prepared) return prepared.failure();
    return build_accounts_reply(doc, prepared->active_key, false, ctx);
  });
}

Result<Json> serve_delete_accounts(BackendState& state) {
  return run_reply_step(state, AccountWrite::Selection, [](Json& doc, AccountStepContext& ctx) -> Result<Json> {
    auto prepared = prepare_account_document(doc, ctx.memo, false);
    if (!prepared) return prepared.failure();
    doc["accounts"] = Json::array();
    return build_accounts_reply(doc, std::nullopt, true, ctx);
  });
}

Result<Json> serve_account_selection(BackendState& state, std::string_view id, bool remove) {
  const bool tolerate = !remove && id.find(':') != std::string_view::npos;
  return run_reply_step(state, AccountWrite::Selection, [&](Json& doc, AccountStepContext& ctx) -> Result<Json> {
    auto prepared = prepare_account_document(doc, ctx.memo, tolerate);
    if (!prepared) return prepared.failure();
    auto found = find_account_by_id(prepared->keys, id);
    if (!found) return found.failure();
    std::optional<std::string> active = prepared->active_key;
    if (!remove) {
      active = prepared->keys[*found];
    } else {
      Json& accounts = doc["accounts"];
      accounts.erase(accounts.begin() + static_cast<std::ptrdiff_t>(*found));
      if (active == prepared->keys[*found]) {
        active.reset();
        if (!accounts.empty()) {
          auto first = read_account_entry(accounts.front());
          if (!first) return first.failure();
          active = std::move(first).value();
        }
      }
    }
    return build_accounts_reply(doc, active, true, ctx);
  });
}

Result<Json> store_offline_account(BackendState& state, const std::string& key, const std::string& name,
                                   const std::string& uuid) {
  return run_reply_step(state, AccountWrite::Selection, [&](Json& doc, AccountStepContext& ctx) -> Result<Json> {
    auto prepared = prepare_account_document(doc, ctx.memo, false);
    if (!prepared) return prepared.failure();
    bool present = false;
    for (const auto& k : prepared->keys) present = present || k == key;
    if (!present)
      doc["accounts"].push_back({{"username", name},
                                 {"uuid", uuid},
                                 {"accountType", "OFFLINE"},
                                 {"minecraftAccessToken", "0"},
                                 {"accessTokenExpiresAtEpochMillis", 0}});
    return build_accounts_reply(doc, key, true, ctx);
  });
}

Result<ActiveAccount> read_active_account_locked(BackendState& state) {
  std::optional<ActiveAccount> out;
  auto step = [&](Json& doc, AccountStepContext& ctx) -> Status {
    TARVIK_TRY(track_account_document(doc, ctx.memo));
    auto account = read_active_account(doc, ctx.memo.token);
    if (!account) return account.failure();
    out = std::move(account).value();
    ctx.fingerprint = account_selection_fingerprint(doc);
    return {};
  };
  TARVIK_TRY(with_account_document(state, step, AccountWrite::None));
  return std::move(*out);
}

Status confirm_active_account(Json& doc, AccountStepContext& ctx, const ActiveAccount& expected,
                              std::optional<ActiveAccount>& out_account) {
  TARVIK_TRY(track_account_document(doc, ctx.memo));
  auto account = read_active_account(doc, ctx.memo.token);
  if (!account) return account.failure();
  if (account->key != expected.key || account->token != expected.token) return fail(409, kAccountChanged);
  out_account = std::move(account).value();
  ctx.fingerprint = account_selection_fingerprint(doc);
  return {};
}

Result<ActiveAccount> active_account_route(BackendState& state, const ActiveAccount& expected) {
  std::optional<ActiveAccount> out;
  auto step = [&](Json& doc, AccountStepContext& ctx) { return confirm_active_account(doc, ctx, expected, out); };
  TARVIK_TRY(with_account_document(state, step, AccountWrite::None));
  return std::move(*out);
}

Status launch_cancel_check(LaunchFinalCheck& launch) {
  auto drop = [&] {
    if (launch.drop_prepared_launch) launch.drop_prepared_launch();
  };
  if (launch.cancelled && launch.cancelled->load()) {
    drop();
    return fail(409, "Game launch cancelled.");
  }
  if (launch.accepted_fingerprint) {
    if (!launch.inspect_profile) {
      drop();
      return fail(409, "This profile changed after it was checked. Check it again.");
    }
    auto now = launch.inspect_profile();
    if (!now) {
      drop();
      return now.failure();
    }
    if (*now != *launch.accepted_fingerprint) {
      drop();
      return fail(409, "This profile changed after it was checked. Check it again.");
    }
  }
  Status written = launch.write_launch_command ? launch.write_launch_command() : Status{};
  if (!written) drop();
  return written;
}

Status switch_active_account(Json& doc, AccountStepContext& ctx, LaunchFinalCheck& launch) {
  auto refuse = [&](Failure<BackendError> f) -> Status {
    if (launch.drop_prepared_launch) launch.drop_prepared_launch();
    return f;
  };
  if (auto tracked = track_account_document(doc, ctx.memo); !tracked) return refuse(tracked.failure());
  auto fresh = read_active_account(doc, ctx.memo.token);
  if (!fresh) return refuse(fresh.failure());
  if (!same_active_account(*fresh, launch.account)) return refuse(fail(409, kAccountChanged));
  ctx.fingerprint = account_selection_fingerprint(doc);
  return launch_cancel_check(launch);
}

Status switch_active_account_locked(BackendState& state, LaunchFinalCheck& launch) {
  bool step_ran = false;
  auto step = [&](Json& doc, AccountStepContext& ctx) {
    step_ran = true;
    return switch_active_account(doc, ctx, launch);
  };
  Status done = with_account_document(state, step, AccountWrite::None);
  // A transaction that failed before the step still ends the prepared launch.
  if (!done && !step_ran && launch.drop_prepared_launch) launch.drop_prepared_launch();
  return done;
}

void register_account_handlers() {
  register_route_handler("read_accounts_locked", [](RouteCall& c) { return read_accounts_locked(c.state); });
  register_route_handler("serve_delete_accounts", [](RouteCall& c) { return serve_delete_accounts(c.state); });
  register_route_handler("serve_account_selection",
                         [](RouteCall& c) { return serve_account_selection(c.state, c.id, c.action == "remove"); });
  register_vault_handlers();
}

}  // namespace tarvik
