#include "app/readers.h"

#include "i18n/translation.h"
#include "replies/lenient.h"
#include "replies/lookups.h"
#include "replies/profile_records.h"

namespace tarvik::app {

bool reply_status_is_200(const Json& reply) { return reply_succeeded(reply, false); }

bool reply_succeeded(const Json& reply, bool created_too) {
  if (!reply.is_object()) return false;
  auto it = reply.find("status");
  if (it == reply.end() || !it->is_number_integer()) return false;
  const bool is_200 = it->is_number_unsigned() ? it->get<std::uint64_t>() == 200 : it->get<std::int64_t>() == 200;
  const bool is_201 = it->is_number_unsigned() ? it->get<std::uint64_t>() == 201 : it->get<std::int64_t>() == 201;
  return is_200 || (created_too && is_201);
}

const Json& reply_data(const Json& reply) {
  static const Json null_value;
  if (!reply.is_object()) return null_value;
  auto it = reply.find("data");
  return it == reply.end() ? null_value : *it;
}

std::string reply_error_text(const Json& reply, std::string_view fallback) {
  const Json& data = reply_data(reply);
  if (data.is_object())
    if (auto error = json_text(data, "error")) return *error;
  return translate_to_string(fallback);
}

std::vector<ProfileEntry> read_instance_list(const Json& reply) {
  const Json* data = reply_data_object(reply);
  return data ? read_entries(json_list(*data, "instances"), read_profile_entry) : std::vector<ProfileEntry>{};
}

std::set<std::string> read_process_list(const Json& value) { return read_string_set(value); }

std::vector<AccountEntry> read_account_entries(const Json& list) { return read_entries(&list, read_account_entry); }

std::optional<AccountsRecord> read_accounts_reply(const Json& reply) {
  if (!reply_status_is_200(reply)) return std::nullopt;
  const Json& data = reply_data(reply);
  AccountsRecord record;
  if (data.is_object())
    if (auto it = data.find("accounts"); it != data.end()) record.list = read_account_entries(*it);
  record.loaded = true;
  return record;
}

}  // namespace tarvik::app
