#pragma once
// Texts and notices that handlers build: the import result, the failed start, the Doctor
// repair request and a few fallback words. Every text is translated before it is shown.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"

namespace tarvik::app {

struct TitledNotice {
  std::string title;
  std::string body;
};

// The notice after an import that left `mods_left` mods behind; none when it left none.
std::optional<TitledNotice> import_result_notice(std::string_view name, std::string_view loader,
                                                 std::int64_t mods_left);
// Clears the launch card of `profile_id` and shows why it could not start; a failure of
// any other profile changes nothing.
void launch_failed_toast(App& app, const std::string& profile_id, std::string reason);
// Marks the Doctor panel busy and asks the back end to apply the fixes.
AppTask start_doctor_repair(App& app, const std::vector<std::string>& fix_ids, bool all);
// The display name of the installed item whose file is the reply's "file", ".disabled"
// endings ignored on both sides.
std::optional<std::string> mod_name_for_file(const Json& data, const std::vector<ContentItem>& items);

std::string the_mod_text();
std::string profile_copy_text();
std::string joining_event_text(std::string_view event);
std::string joining_the_event_text();

}  // namespace tarvik::app
