#pragma once
// The computer's display adapters and what they mean for the game: vendor and kind of each,
// whether the computer has integrated graphics only, driver advice for the interface, the
// hardware summary of GET /hardware and the automatic graphics level offered in the settings.
// Adapters are the DRM cards under /sys/class/drm, named from the PCI id list.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvik/backend/hardware/graphics_preset.h"
#include "tarvik/json_io.h"

namespace tarvik {

inline constexpr std::size_t kMaxDisplayAdapters = 16;

struct DisplayAdapter {
  std::string name;
  std::string driver_version;  // empty when unknown
  std::string driver_date;     // month-day-year as stored; empty when unknown
  std::uint16_t vendor_id = 0;  // PCI vendor id, 0 when unknown
};

// Where adapters are looked up. Both are settings: TARVIK_DRM_CLASS_DIR and TARVIK_PCI_IDS
// override the system's places.
struct HardwareSources {
  std::filesystem::path drm_class = "/sys/class/drm";
  std::filesystem::path pci_ids = "/usr/share/misc/pci.ids";
};
HardwareSources hardware_sources_from_environment();

// The cards "card<N>" in number order (connectors skipped), at most 16: the vendor id from
// "device/vendor", the name from the PCI id list (vendor and device), else the kernel driver's
// name. A card driven by a firmware framebuffer is the basic display driver (vendor 0x1414).
// Nothing readable gives no adapters.
std::vector<DisplayAdapter> list_display_adapters(const HardwareSources& sources);

// "nvidia", "microsoft", "intel", "amd" or "other".
std::string_view adapter_vendor(const DisplayAdapter& adapter);
// "integrated", "discrete" or nothing.
std::optional<std::string_view> adapter_kind(const DisplayAdapter& adapter);

struct DriverDate {
  std::uint32_t year = 0, month = 0, day = 0;
};
// month-day-year with "-" or "/" between the numbers; nothing when a piece is missing or no number.
std::optional<DriverDate> parse_driver_date(std::string_view text);

// {"adapters": [...], "integratedOnly": bool, "warnings": [...]}.
Json detect_graphics(const std::vector<DisplayAdapter>& adapters);

// Whether the computer has integrated graphics only; worked out once per process.
bool integrated_graphics_only();

struct MachineFacts {
  std::uint64_t memory_mb = 8192;
  unsigned threads = 1;
  bool integrated_only = false;
};
// Installed memory (8,192 MiB when unreadable) and the processors this process may use.
MachineFacts read_memory_status();

GraphicsPreset pick_machine_class(std::uint64_t memory_mb, unsigned threads, bool integrated_only);
// This computer's facts with the once-computed integrated-only flag.
MachineFacts machine_facts();
// The level a launch uses when the player chose none: this computer's class.
GraphicsPreset automatic_graphics_preset();

// {"gpus": report, "memoryMb", "threads"}, listed afresh on every call; never fails.
Json serve_hardware_info(const HardwareSources& sources);

// The settings document with "graphicsAuto" and "machine" set from these facts.
Json graphics_defaults(Json settings_document, const MachineFacts& facts);
// The same with this computer's facts.
Json graphics_defaults(Json settings_document);

// GET /hardware and the settings reply's defaults.
void register_hardware_handlers();

}  // namespace tarvik
