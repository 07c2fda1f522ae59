#pragma once
// Readers of the back end's replies as the handlers see them: an object with `status`
// (a number; 0 when the back end did not answer) and `data`.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"

namespace tarvik::app {

// True only when `status` is the integer 200 (or 201 with `created_too`); a float such as
// 200.0, a missing status and 0 are failures.
bool reply_status_is_200(const Json& reply);
bool reply_succeeded(const Json& reply, bool created_too = false);
// The reply's `data`, or null.
const Json& reply_data(const Json& reply);
// `data.error` when it is a text, else the translated fallback.
std::string reply_error_text(const Json& reply, std::string_view fallback);

std::vector<ProfileEntry> read_instance_list(const Json& reply);
std::set<std::string> read_process_list(const Json& value);
std::vector<AccountEntry> read_account_entries(const Json& list);
std::optional<AccountsRecord> read_accounts_reply(const Json& reply);

}  // namespace tarvik::app
