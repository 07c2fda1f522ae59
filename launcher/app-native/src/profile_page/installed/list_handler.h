#pragma once
// The installed list's message handler: search, filter, sort and selection, the bulk switch,
// update and removal of the selection, and the Recently deleted section with its restores.
// It changes the open page and answers the task to run and the effects the update function
// applies afterwards, in order.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/app_task.h"
#include "profile_page/page_messages.h"
#include "profile_page/page_state.h"

namespace tarvik::app {

namespace list_effect {
struct Toast {
  std::string title;
  std::string body;
  bool success = false;
  friend bool operator==(const Toast&, const Toast&) = default;
};
// Reload the profile list and the open page's lists.
struct Refresh {
  friend bool operator==(const Refresh&, const Refresh&) = default;
};
// Apply the updates of these files, in order.
struct UpdateFiles {
  std::vector<std::string> files;
  friend bool operator==(const UpdateFiles&, const UpdateFiles&) = default;
};
}  // namespace list_effect
using ListEffect = std::variant<list_effect::Toast, list_effect::Refresh, list_effect::UpdateFiles>;

struct ListOutcome {
  AppTask task;
  std::vector<ListEffect> effects;
};

ListOutcome content_list_handle(ProfilePageState& page, const ContentListMsg& msg);

// The task that reads the Recently deleted list again, once the page's folder is known.
AppTask start_deleted_list_task(const ProfilePageState& page);

// The list message a list job's result stands for, when `message` carries one (its payload
// is the job's JSON result).
std::optional<ContentListMsg> installed_list_result(const ui::Message& message);

}  // namespace tarvik::app
