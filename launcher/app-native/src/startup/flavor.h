#pragma once
// The launcher's flavours (stable and canary) and the names each one owns on the computer, read
// from one built-in document so that the two never share a folder, a lock or an update.
#include <optional>
#include <string>
#include <string_view>

namespace tarvik::app {

struct Flavor {
  std::string id;
  std::string name;
  std::string user_data;
  std::string updates_temp;
  std::string product;
  std::string channel;
  std::optional<std::string> app_user_model_id;
  bool requires_sign_in = false;
};

// The built-in flavours document, as delivered.
std::string_view flavors_document();

// The entry of `id` when it is exactly "stable" or "canary"; the stable entry otherwise.
Flavor read_flavors(std::string_view id);

// The flavour of this build ("stable"), worked out once; the environment does not change it.
const Flavor& current_flavor();

}  // namespace tarvik::app
