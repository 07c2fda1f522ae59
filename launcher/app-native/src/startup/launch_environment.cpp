#include "startup/launch_environment.h"

#include <QGuiApplication>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "startup/flavor.h"
#include "text/formatting.h"

namespace tarvik::app {

namespace fs = std::filesystem;

namespace {

void set_variable(const char* name, const std::string& value) {
  if (::setenv(name, value.c_str(), 1) != 0)
    throw std::runtime_error(std::string("could not set the environment variable ") + name + " to \"" + value + "\"");
}

bool plain_zone_name(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' || c == '+')) return false;
  return true;
}

}  // namespace

std::optional<std::string> system_time_zone(const fs::path& localtime, const fs::path& timezone_file) {
  std::error_code ec;
  if (fs::is_symlink(localtime, ec)) {
    const std::string target = fs::read_symlink(localtime, ec).lexically_normal().string();
    const std::string marker = "zoneinfo/";
    if (auto at = target.rfind(marker); !ec && at != std::string::npos) {
      std::string name = target.substr(at + marker.size());
      if (name.starts_with("posix/")) name.erase(0, 6);
      if (plain_zone_name(name)) return name;
    }
  }
  std::ifstream in(timezone_file);
  std::string line;
  if (in && std::getline(in, line)) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    if (plain_zone_name(line)) return line;
  }
  return std::nullopt;
}

void settle_launcher_environment() {
  const Flavor& flavor = current_flavor();
  set_variable("TARVIK_FLAVOR", flavor.id);
  // The taskbar identity of a flavour is its desktop file name here.
  if (flavor.app_user_model_id) QGuiApplication::setDesktopFileName(QString::fromStdString(*flavor.app_user_model_id));
  set_variable("TARVIK_LAUNCHER_VERSION", kLauncherVersion);
  set_variable("TARVIK_DISCORD_APPLICATION_ID", kDiscordApplicationId);
  if (std::getenv("TZ") == nullptr) {
    if (auto zone = system_time_zone()) set_variable("TZ", *zone);
  }
}

bool single_instance_check_skipped(const Environment& env) {
  auto tour = env.get("TARVIK_NATIVE_TOUR");
  auto drive = env.get("TARVIK_DRIVE");
  return (tour && !tour->empty()) || (drive && *drive == "1");
}

}  // namespace tarvik::app
