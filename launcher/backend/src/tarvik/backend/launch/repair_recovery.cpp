#include "tarvik/backend/launch/repair_recovery.h"

namespace tarvik {

const RepairJournals& doctor_repair_journals() {
  static const RepairJournals journals{
      [](const std::filesystem::path&, std::string_view) -> Result<std::vector<RepairJournalEntry>> {
        return std::vector<RepairJournalEntry>{};
      },
      [](const std::filesystem::path&, std::string_view, std::string_view, bool) -> Result<Json> {
        return Json::object();
      }};
  return journals;
}

Result<Json> recover_doctor_repairs(const std::filesystem::path& data_folder, std::string_view profile_id,
                                    const RepairJournals& journals) {
  auto listed = journals.list(data_folder, profile_id);
  if (!listed) return listed.failure();
  Json recovered = Json::array();
  for (const auto& journal : *listed) {
    if (journal.state != "applying" && journal.state != "undoing" && journal.state != "restoring") continue;
    auto reply = journals.undo(data_folder, profile_id, journal.id, true);
    if (!reply) return reply.failure();
    if (reply->is_object())
      if (auto it = reply->find("restored"); it != reply->end() && it->is_string()) recovered.push_back(*it);
  }
  return Json{{"recovered", std::move(recovered)}};
}

}  // namespace tarvik
