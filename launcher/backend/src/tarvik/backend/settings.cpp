#include "tarvik/backend/settings.h"

#include <cmath>
#include <limits>

#include "tarvik/backend/documents.h"

namespace tarvik {

Json default_launcher_settings() {
  return Json{{"memoryMode", "AUTO"},
              {"fixedMemoryMb", 4096},
              {"gc", "AUTO"},
              {"driverShaderCache", true},
              {"memoryGuard", true},
              {"guardAvailableMb", 220},
              {"guardSwapMb", 160},
              {"guardSeconds", 2.0},
              {"newsSeenAt", 0},
              {"handledCrashes", Json::array()},
              {"crashTelemetry", false},
              {"errorReports", true},
              {"performanceMode", false},
              {"autoUpdate", true},
              {"minimizeOnLaunch", true},
              {"aiAccess", false},
              {"aiHidden", false},
              {"partyLaunchTogether", true},
              {"partyFollowLaunches", true},
              {"animateHomeBackground", true},
              {"silencedChecks", Json::array()},
              {"ui", Json::object()},
              {"gameWidth", 0},
              {"gameHeight", 0},
              {"gameFullscreen", false},
              {"gpuPreference", true},
              {"instantPlay", false},
              {"liveMods", false},
              {"syncOptions", false},
              {"syncControls", true},
              {"syncVideo", true},
              {"syncSound", true},
              {"syncChat", true},
              {"syncOtherOptions", true},
              {"syncServers", false},
              {"syncPacks", false},
              {"syncCommands", false},
              {"syncHotbars", false}};
}

Json default_interface_settings() { return Json{{"sounds", true}, {"titleMusic", true}, {"guides", true}}; }

namespace {

bool unsigned_at_most(const Json& v, std::uint64_t max) {
  return json_is_unsigned_integer(v) && v.get<std::uint64_t>() <= max;
}

bool all_texts(const Json& v) {
  if (!v.is_array()) return false;
  for (const auto& item : v)
    if (!item.is_string()) return false;
  return true;
}

}  // namespace

bool validate_ui_settings(const Json& ui) {
  if (!ui.is_object() || ui.size() > 256) return false;
  for (auto it = ui.begin(); it != ui.end(); ++it) {
    if (it.key().empty() || it.key().size() > 128) return false;
    if (!it->is_string() || it->get_ref<const std::string&>().size() > 4096) return false;
  }
  return true;
}

bool validate_setting(std::string_view key, const Json& value, Json::value_t default_type) {
  if (key == "gc") return value.is_string() && (value == "G1" || value == "ZGC" || value == "AUTO");
  if (key == "ui") return validate_ui_settings(value);
  if (key == "gameWidth" || key == "gameHeight") return unsigned_at_most(value, 32768);
  if (key == "memoryMode") return value.is_string() && (value == "FIXED" || value == "AUTO");
  if (key == "newsSeenAt") {
    if (value.is_number_integer() && !value.is_number_unsigned()) return true;
    return value.is_number_unsigned() &&
           value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  }
  if (key == "guardSwapMb" || key == "guardAvailableMb") return unsigned_at_most(value, 2147483647);
  if (key == "guardSeconds") {
    if (!value.is_number()) return false;
    if (value.is_number_unsigned()) return true;
    if (value.is_number_integer()) return value.get<std::int64_t>() >= 0;
    double d = value.get<double>();
    return std::isfinite(d) && d >= 0.0;
  }
  if (key == "fixedMemoryMb")
    return json_is_unsigned_integer(value) && value.get<std::uint64_t>() >= 1 &&
           value.get<std::uint64_t>() <= 2147483647;
  if (key == "handledCrashes" || key == "silencedChecks") return all_texts(value);
  return default_type == Json::value_t::boolean && value.is_boolean();
}

Result<Json> merge_config_document(const Json& defaults, const std::optional<Json>& new_document, Json& stored) {
  if (new_document) {
    if (!new_document->is_object()) return fail(400, kInvalidSettings);
    for (auto it = new_document->begin(); it != new_document->end(); ++it) {
      const std::string& key = it.key();
      auto def = defaults.find(key);
      if (def == defaults.end()) return fail(400, kInvalidSettings);
      if (!validate_setting(key, *it, def->type())) return fail(400, kInvalidSettings);
      if (key == "ui") {
        if (!stored.contains("ui")) stored["ui"] = Json::object();
        if (!stored["ui"].is_object()) return fail(document_unreadable());
        if (!it->is_object()) return fail(400, kInvalidSettings);
        for (auto m = it->begin(); m != it->end(); ++m) stored["ui"][m.key()] = *m;
      } else {
        stored[key] = *it;
      }
    }
  }
  if (!defaults.is_object()) return fail(document_unreadable());
  Json merged = defaults;
  for (auto it = merged.begin(); it != merged.end(); ++it) {
    if (!stored.is_object()) break;
    auto s = stored.find(it.key());
    if (s == stored.end()) continue;
    if (!validate_setting(it.key(), *s, it->type())) return fail(document_unreadable());
    *it = *s;
  }
  return merged;
}

Result<Json> read_config_document(const std::filesystem::path& home, std::string_view name,
                                  const std::optional<Json>& new_document) {
  Json defaults = name == kInterfaceDocument ? default_interface_settings() : default_launcher_settings();
  std::optional<Json> merged;
  DocumentOperation op = [&](DocumentView& view) -> Status {
    if (!view.doc.is_object()) return fail(document_unreadable());
    auto r = merge_config_document(defaults, new_document, view.doc);
    if (!r) return r.failure();
    merged = std::move(r).value();
    return {};
  };
  Status s = new_document ? update_saved_document(home, name, op) : read_saved_document(home, name, op);
  if (!s) return s.failure();
  return std::move(*merged);
}

}  // namespace tarvik
