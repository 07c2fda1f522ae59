#define PCRE2_CODE_UNIT_WIDTH 8
#include "tarvik/backend/hardware/graphics_detection.h"

#include <dirent.h>
#include <fcntl.h>
#include <pcre2.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "tarvik/backend/route_handlers.h"
#include "tarvik/platform/system_info.h"
#include "tarvik/text.h"
#include "tarvik/unique_fd.h"

namespace tarvik {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxSysFileBytes = 4096;
constexpr std::size_t kMaxPciIdsBytes = 16 * 1024 * 1024;
constexpr std::uint64_t kFallbackMemoryMb = 8192;
constexpr std::uint16_t kBasicDisplayVendor = 0x1414;

constexpr const char* kWeakIntelChipPattern = R"((?i)intel.*(hd graphics (2000|3000)\b|\bgma\b|\bg4[15]\b|\bq45\b))";
constexpr const char* kIntegratedRadeonPattern = R"((?i)radeon(\(tm\))?\s+(graphics|vega \d+ graphics|\d{3}m\b))";
constexpr const char* kDiscreteArcPattern = R"((?i)\barc(\(tm\))?\s+[ab]\d{3})";

constexpr const char* kNoDriverMessage =
    "The system is using its basic display driver, so Minecraft can't start or runs very slowly. Install this PC's "
    "graphics driver from NVIDIA, AMD or Intel.";
constexpr const char* kOpenGl31Message =
    "This graphics chip supports OpenGL 3.1 at most. Minecraft 1.17 and newer need OpenGL 3.2, so only Minecraft "
    "1.8.9 can run on it.";
constexpr const char* kIntelDriverOldMessage =
    "This Intel graphics driver is older than 27.20.100.8280, which is known to crash Minecraft's renderer. Update it "
    "from Intel or from your PC maker.";
constexpr const char* kAmdDriverOldMessage =
    "This AMD graphics driver is from before July 2022, when AMD rewrote its OpenGL driver: older ones run Minecraft "
    "slowly and with rendering bugs. Update to a current AMD Software: Adrenalin Edition driver.";
constexpr const char* kIntegratedOnlyMessage =
    "This PC has integrated graphics only. Keep the render distance and shaders low for a smooth game.";

// A pattern compiled on first use and kept for the life of the process.
class NamePattern {
 public:
  explicit NamePattern(const char* text) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text), PCRE2_ZERO_TERMINATED, PCRE2_UTF, &error, &offset,
                          nullptr);
  }
  ~NamePattern() { pcre2_code_free(code_); }
  NamePattern(const NamePattern&) = delete;
  NamePattern& operator=(const NamePattern&) = delete;

  bool search(std::string_view name) const {
    if (code_ == nullptr) return false;
    const std::string subject = utf8_lossy(name);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code_, nullptr);
    if (data == nullptr) return false;
    int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data, nullptr);
    pcre2_match_data_free(data);
    return rc >= 0;
  }

 private:
  pcre2_code* code_ = nullptr;
};

const NamePattern& weak_intel_chip() {
  static const NamePattern p(kWeakIntelChipPattern);
  return p;
}
const NamePattern& integrated_radeon() {
  static const NamePattern p(kIntegratedRadeonPattern);
  return p;
}
const NamePattern& discrete_arc() {
  static const NamePattern p(kDiscreteArcPattern);
  return p;
}

std::optional<std::string> read_small_file(const fs::path& path, std::size_t limit) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  std::string out;
  char buf[65536];
  while (out.size() < limit) {
    ssize_t n = ::read(fd.get(), buf, std::min(sizeof buf, limit - out.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

// "0x8086" (with or without "0x") as a 16-bit number.
std::optional<std::uint16_t> parse_hex_id(std::string_view text) {
  text = trim_ascii(text);
  if (starts_with(text, "0x") || starts_with(text, "0X")) text.remove_prefix(2);
  if (text.empty() || text.size() > 4) return std::nullopt;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::optional<std::uint16_t> read_id(const fs::path& path) {
  auto text = read_small_file(path, kMaxSysFileBytes);
  if (!text) return std::nullopt;
  return parse_hex_id(*text);
}

struct Card {
  std::uint16_t vendor = 0;
  std::optional<std::uint16_t> device;
  std::string driver;
};

// Vendor and device names for the ids asked for, from a PCI id list.
std::map<std::pair<std::uint16_t, std::uint16_t>, std::string> pci_names(
    const fs::path& list, const std::set<std::pair<std::uint16_t, std::uint16_t>>& wanted) {
  std::map<std::pair<std::uint16_t, std::uint16_t>, std::string> out;
  if (wanted.empty()) return out;
  auto text = read_small_file(list, kMaxPciIdsBytes);
  if (!text) return out;
  std::optional<std::uint16_t> vendor;
  std::string vendor_name;
  std::string_view rest = *text;
  while (!rest.empty()) {
    std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    if (line.empty() || line.front() == '#') continue;
    if (starts_with(line, "C ")) break;  // the device classes follow the vendors
    if (line.front() != '\t') {
      vendor = parse_hex_id(line.substr(0, 4));
      vendor_name = std::string(trim_ascii(line.size() > 4 ? line.substr(4) : std::string_view()));
      continue;
    }
    if (line.size() > 1 && line[1] == '\t') continue;  // a subsystem
    if (!vendor) continue;
    auto device = parse_hex_id(line.substr(1, 4));
    if (!device || !wanted.count({*vendor, *device})) continue;
    std::string device_name(trim_ascii(line.size() > 5 ? line.substr(5) : std::string_view()));
    out[{*vendor, *device}] = vendor_name + " " + device_name;
  }
  return out;
}

bool is_firmware_framebuffer(std::string_view driver) {
  return driver == "simpledrm" || driver == "efifb" || driver == "vesafb";
}

// Unsigned 32-bit decimal number, digits only.
std::optional<std::uint32_t> parse_u32(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool is_old_intel_driver(std::string_view version) {
  auto parts = split(version, '.');
  if (parts.size() != 4) return false;
  std::uint32_t n[4];
  for (int i = 0; i < 4; ++i) {
    auto v = parse_u32(parts[i]);
    if (!v) return false;
    n[i] = *v;
  }
  return n[2] < 100 || (n[2] == 100 && n[3] < 8280);
}

Json warning(const char* code, const char* severity, const Json& adapter, const char* message) {
  return Json{{"code", code}, {"severity", severity}, {"adapter", adapter}, {"message", message}};
}

std::string two_digits(std::uint32_t v, int width) {
  std::string s = std::to_string(v);
  if (s.size() < static_cast<std::size_t>(width)) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

}  // namespace

HardwareSources hardware_sources_from_environment() {
  HardwareSources s;
  if (const char* drm = std::getenv("TARVIK_DRM_CLASS_DIR"); drm && *drm) s.drm_class = drm;
  if (const char* ids = std::getenv("TARVIK_PCI_IDS"); ids && *ids) s.pci_ids = ids;
  return s;
}

std::vector<DisplayAdapter> list_display_adapters(const HardwareSources& sources) {
  std::vector<std::pair<unsigned long, std::string>> names;
  if (DIR* dir = ::opendir(sources.drm_class.c_str())) {
    while (dirent* e = ::readdir(dir)) {
      std::string_view name = e->d_name;
      if (!starts_with(name, "card") || name.size() == 4 || name.size() > 13) continue;
      std::string_view digits = name.substr(4);
      if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
      names.emplace_back(std::stoul(std::string(digits)), std::string(name));
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  if (names.size() > kMaxDisplayAdapters) names.resize(kMaxDisplayAdapters);

  std::vector<Card> cards;
  std::set<std::pair<std::uint16_t, std::uint16_t>> wanted;
  for (const auto& [number, name] : names) {
    const fs::path device = sources.drm_class / name / "device";
    Card card;
    card.vendor = read_id(device / "vendor").value_or(0);
    card.device = read_id(device / "device");
    std::error_code ec;
    fs::path driver = fs::read_symlink(device / "driver", ec);
    if (!ec) card.driver = driver.filename().string();
    if (card.vendor != 0 && card.device) wanted.insert({card.vendor, *card.device});
    cards.push_back(std::move(card));
  }
  auto known = pci_names(sources.pci_ids, wanted);

  std::vector<DisplayAdapter> out;
  for (const auto& card : cards) {
    DisplayAdapter a;
    a.vendor_id = is_firmware_framebuffer(card.driver) ? kBasicDisplayVendor : card.vendor;
    auto it = card.device ? known.find({card.vendor, *card.device}) : known.end();
    a.name = it != known.end() ? it->second : card.driver;
    out.push_back(std::move(a));
  }
  return out;
}

std::string_view adapter_vendor(const DisplayAdapter& a) {
  switch (a.vendor_id) {
    case 0x10DE: return "nvidia";
    case 0x1414: return "microsoft";
    case 0x8086: return "intel";
    case 0x1002:
    case 0x1022: return "amd";
    default: break;
  }
  const std::string name = to_lower_ascii(a.name);
  if (name.find("nvidia") != std::string::npos || name.find("geforce") != std::string::npos) return "nvidia";
  if (name.find("radeon") != std::string::npos || starts_with(name, "amd")) return "amd";
  if (name.find("intel") != std::string::npos) return "intel";
  if (starts_with(name, "microsoft basic")) return "microsoft";
  return "other";
}

std::optional<std::string_view> adapter_kind(const DisplayAdapter& a) {
  const std::string_view vendor = adapter_vendor(a);
  if (vendor == "nvidia") return "discrete";
  if (vendor == "amd") return integrated_radeon().search(a.name) ? "integrated" : "discrete";
  if (vendor == "intel") return discrete_arc().search(a.name) ? "discrete" : "integrated";
  return std::nullopt;
}

std::optional<DriverDate> parse_driver_date(std::string_view text) {
  std::uint32_t n[3];
  for (int i = 0; i < 3; ++i) {
    std::size_t sep = text.find_first_of("-/");
    std::string_view piece = text.substr(0, sep);
    auto v = parse_u32(piece);
    if (!v) return std::nullopt;
    n[i] = *v;
    if (sep == std::string_view::npos) {
      if (i < 2) return std::nullopt;
      text = {};
    } else {
      text.remove_prefix(sep + 1);
    }
  }
  return DriverDate{n[2], n[0], n[1]};
}

Json detect_graphics(const std::vector<DisplayAdapter>& adapters) {
  Json warnings = Json::array();
  std::vector<const DisplayAdapter*> known;
  for (const auto& a : adapters)
    if (adapter_kind(a)) known.push_back(&a);
  if (known.empty()) {
    for (const auto& a : adapters) {
      if (adapter_vendor(a) == "microsoft") {
        warnings.push_back(warning("no-driver", "error", nullptr, kNoDriverMessage));
        break;
      }
    }
  }
  bool any_integrated = false, any_discrete = false;
  for (const DisplayAdapter* a : known) {
    const std::string_view vendor = adapter_vendor(*a);
    if (weak_intel_chip().search(a->name)) {
      warnings.push_back(warning("opengl-3.1", "error", a->name, kOpenGl31Message));
    } else if (vendor == "intel" && is_old_intel_driver(a->driver_version)) {
      warnings.push_back(warning("intel-driver-old", "warning", a->name, kIntelDriverOldMessage));
    }
    if (vendor == "amd") {
      if (auto date = parse_driver_date(a->driver_date);
          date && std::tie(date->year, date->month, date->day) < std::make_tuple(2022u, 7u, 1u))
        warnings.push_back(warning("amd-driver-old", "warning", a->name, kAmdDriverOldMessage));
    }
    if (*adapter_kind(*a) == "integrated") any_integrated = true;
    else any_discrete = true;
  }
  const bool integrated_only = any_integrated && !any_discrete;
  if (integrated_only) warnings.push_back(warning("integrated-only", "info", nullptr, kIntegratedOnlyMessage));

  Json list = Json::array();
  for (const auto& a : adapters) {
    auto kind = adapter_kind(a);
    auto date = parse_driver_date(a.driver_date);
    list.push_back(Json{{"name", a.name},
                        {"vendor", std::string(adapter_vendor(a))},
                        {"kind", kind ? Json(std::string(*kind)) : Json(nullptr)},
                        {"driverVersion", a.driver_version},
                        {"driverDate", date ? Json(two_digits(date->year, 4) + "-" + two_digits(date->month, 2) + "-" +
                                                   two_digits(date->day, 2))
                                            : Json(nullptr)}});
  }
  return Json{{"adapters", std::move(list)}, {"integratedOnly", integrated_only}, {"warnings", std::move(warnings)}};
}

bool integrated_graphics_only() {
  static const bool flag =
      detect_graphics(list_display_adapters(hardware_sources_from_environment()))["integratedOnly"].get<bool>();
  return flag;
}

MachineFacts read_memory_status() {
  MachineFacts f;
  f.memory_mb = total_memory_mib().value_or(kFallbackMemoryMb);
  f.threads = processor_count();
  return f;
}

GraphicsPreset pick_machine_class(std::uint64_t memory_mb, unsigned threads, bool integrated_only) {
  if (memory_mb >= 15360) {
    if (threads < 5) return GraphicsPreset::Low;
    if (threads <= 7) return integrated_only ? GraphicsPreset::Low : GraphicsPreset::Balanced;
    return integrated_only ? GraphicsPreset::Balanced : GraphicsPreset::High;
  }
  if (memory_mb >= 7680 && threads >= 5 && !integrated_only) return GraphicsPreset::Balanced;
  return GraphicsPreset::Low;
}

Json serve_hardware_info(const HardwareSources& sources) {
  MachineFacts facts = read_memory_status();
  return Json{{"gpus", detect_graphics(list_display_adapters(sources))},
              {"memoryMb", facts.memory_mb},
              {"threads", facts.threads}};
}

Json graphics_defaults(Json document, const MachineFacts& facts) {
  if (!document.is_object()) return document;
  document["graphicsAuto"] =
      std::string(graphics_preset_word(pick_machine_class(facts.memory_mb, facts.threads, facts.integrated_only)));
  document["machine"] =
      Json{{"memoryMb", facts.memory_mb}, {"threads", facts.threads}, {"integratedOnly", facts.integrated_only}};
  return document;
}

MachineFacts machine_facts() {
  MachineFacts facts = read_memory_status();
  facts.integrated_only = integrated_graphics_only();
  return facts;
}

GraphicsPreset automatic_graphics_preset() {
  const MachineFacts facts = machine_facts();
  return pick_machine_class(facts.memory_mb, facts.threads, facts.integrated_only);
}

Json graphics_defaults(Json document) { return graphics_defaults(std::move(document), machine_facts()); }

void register_hardware_handlers() {
  register_route_handler("serve_hardware_info",
                         [](RouteCall&) -> Result<Json> { return serve_hardware_info(hardware_sources_from_environment()); });
  register_route_handler("graphics_defaults",
                         [](RouteCall& c) -> Result<Json> { return graphics_defaults(c.fields["document"]); });
}

}  // namespace tarvik
