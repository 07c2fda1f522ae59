#include "app/readers.h"

#include "i18n/translation.h"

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
  std::vector<ProfileEntry> out;
  const Json& data = reply_data(reply);
  if (!data.is_object()) return out;
  auto it = data.find("instances");
  if (it == data.end() || !it->is_array()) return out;
  for (const Json& entry : *it) {
    if (!entry.is_object()) continue;
    auto id = json_text(entry, "id");
    if (!id) continue;
    out.push_back(ProfileEntry{*id, json_text(entry, "name").value_or(""), json_text(entry, "version").value_or(""),
                               json_text(entry, "loader").value_or(""), entry});
  }
  return out;
}

std::set<std::string> read_process_list(const Json& value) {
  std::set<std::string> out;
  if (!value.is_array()) return out;
  for (const Json& v : value)
    if (v.is_string()) out.insert(v.get<std::string>());
  return out;
}

std::vector<AccountEntry> read_account_entries(const Json& list) {
  std::vector<AccountEntry> out;
  if (!list.is_array()) return out;
  for (const Json& e : list) {
    if (!e.is_object()) continue;
    auto active = e.find("active");
    out.push_back(AccountEntry{json_text(e, "uuid").value_or(""), json_text(e, "name").value_or("Player"),
                               json_text(e, "type").value_or("microsoft"),
                               active != e.end() && active->is_boolean() && active->get<bool>()});
  }
  return out;
}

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
