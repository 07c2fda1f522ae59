#include "startup/flavor.h"

#include <stdexcept>

#include "tarvik/json_io.h"

namespace tarvik::app {

namespace {

constexpr std::string_view kBuildFlavor = "stable";

// Released values never change: installed launchers, their folders and credentials depend on
// them.
constexpr std::string_view kFlavorsDocument = R"json({
  "_comment": "Every name a flavour owns on the computer. The launcher reads id, name, userData, updatesTemp, appUserModelId, product, channel and requiresSignIn; the back end keeps its own copies of dataDir and vaultPrefix. Values of the stable entry must never change between versions.",
  "stable": {
    "id": "stable",
    "name": "Tarvik",
    "userData": "Tarvik",
    "dataDir": ".tarvik",
    "vaultPrefix": "Tarvik",
    "updatesTemp": "Tarvik Updates",
    "appUserModelId": null,
    "product": "tarvik-launcher",
    "channel": "stable",
    "requiresSignIn": false
  },
  "canary": {
    "id": "canary",
    "name": "Tarvik Canary",
    "userData": "Tarvik Canary",
    "dataDir": ".tarvik-canary",
    "vaultPrefix": "TarvikCanary",
    "updatesTemp": "Tarvik Canary Updates",
    "appUserModelId": "com.wendrake.tarvik.launcher.canary",
    "product": "tarvik-canary",
    "channel": "canary",
    "requiresSignIn": true
  }
})json";

std::string text_of(const Json& entry, const char* key) {
  auto it = entry.find(key);
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string_view flavors_document() { return kFlavorsDocument; }

Flavor read_flavors(std::string_view id) {
  Json root = Json::parse(kFlavorsDocument, nullptr, false);
  if (root.is_discarded() || !root.is_object()) throw std::logic_error("flavors.json is not valid JSON");
  const std::string key = (id == "stable" || id == "canary") ? std::string(id) : std::string("stable");
  Json entry = Json::object();
  if (auto it = root.find(key); it != root.end() && it->is_object()) entry = *it;
  Flavor f;
  f.id = text_of(entry, "id");
  f.name = text_of(entry, "name");
  f.user_data = text_of(entry, "userData");
  f.updates_temp = text_of(entry, "updatesTemp");
  f.product = text_of(entry, "product");
  f.channel = text_of(entry, "channel");
  if (auto it = entry.find("appUserModelId"); it != entry.end() && it->is_string())
    f.app_user_model_id = it->get<std::string>();
  if (auto it = entry.find("requiresSignIn"); it != entry.end() && it->is_boolean()) f.requires_sign_in = it->get<bool>();
  return f;
}

const Flavor& current_flavor() {
  static const Flavor flavor = read_flavors(kBuildFlavor);
  return flavor;
}

}  // namespace tarvik::app
