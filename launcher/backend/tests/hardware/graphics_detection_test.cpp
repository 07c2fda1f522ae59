// Display adapters from a DRM class tree and a PCI id list, the advice built from them, and the
// automatic graphics level of the settings reply.
#include "tarvik/backend/hardware/graphics_detection.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "../backend_fixture.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

constexpr const char* kPciIds =
    "# vendors\n"
    "8086  Intel Corporation\n"
    "\t5917  UHD Graphics 620\n"
    "\t56a0  DG2 [Arc A770]\n"
    "\t\t1028 0001  Some laptop\n"
    "10de  NVIDIA Corporation\n"
    "\t2504  GA106 [GeForce RTX 3060 Lite Hash Rate]\n"
    "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
    "\t1681  Rembrandt [Radeon 680M]\n"
    "C 03  Display controller\n"
    "\t00  VGA compatible controller\n";

struct DrmTree {
  testing::TempDir dir;
  HardwareSources sources{dir / "drm", dir / "pci.ids"};
  DrmTree() {
    fs::create_directories(sources.drm_class);
    write_file(sources.pci_ids, kPciIds);
  }
  void card(int n, const char* vendor, const char* device, const char* driver) {
    const fs::path dev = sources.drm_class / ("card" + std::to_string(n)) / "device";
    fs::create_directories(dev);
    if (vendor) write_file(dev / "vendor", std::string(vendor) + "\n");
    if (device) write_file(dev / "device", std::string(device) + "\n");
    fs::create_symlink(fs::path("../../../bus/drivers") / driver, dev / "driver");
    // Connectors and render nodes beside the cards are not adapters.
    fs::create_directories(sources.drm_class / ("card" + std::to_string(n) + "-eDP-1"));
  }
  Json report() { return detect_graphics(list_display_adapters(sources)); }
};

TEST(GraphicsDetection, AdaptersFromTheDrmTree) {
  {
    DrmTree t;
    t.card(0, "0x8086", "0x5917", "i915");
    t.card(1, "0x10de", "0x2504", "nvidia");
    fs::create_directories(t.sources.drm_class / "renderD128");
    Json r = t.report();
    ASSERT_EQ(r["adapters"].size(), 2u);
    EXPECT_EQ(r["adapters"][0], (Json{{"name", "Intel Corporation UHD Graphics 620"}, {"vendor", "intel"},
                                      {"kind", "integrated"}, {"driverVersion", ""}, {"driverDate", nullptr}}));
    EXPECT_EQ(r["adapters"][1]["kind"], "discrete");
    EXPECT_EQ(r["integratedOnly"], false);
    EXPECT_EQ(r["warnings"], Json::array());
  }
  {
    DrmTree t;
    t.card(0, "0x1002", "0x1681", "amdgpu");
    Json r = t.report();
    EXPECT_EQ(r["adapters"][0]["kind"], "integrated");
    EXPECT_EQ(r["integratedOnly"], true);
    ASSERT_EQ(r["warnings"].size(), 1u);
    EXPECT_EQ(r["warnings"][0]["code"], "integrated-only");
    t.card(1, "0x8086", "0x56a0", "i915");
    EXPECT_EQ(t.report()["adapters"][1]["kind"], "discrete");
    EXPECT_EQ(t.report()["integratedOnly"], false);
  }
  {
    DrmTree t;
    t.card(0, nullptr, nullptr, "simpledrm");
    Json r = t.report();
    EXPECT_EQ(r["adapters"][0], (Json{{"name", "simpledrm"}, {"vendor", "microsoft"}, {"kind", nullptr},
                                      {"driverVersion", ""}, {"driverDate", nullptr}}));
    ASSERT_EQ(r["warnings"].size(), 1u);
    EXPECT_EQ(r["warnings"][0]["code"], "no-driver");
    EXPECT_EQ(r["warnings"][0]["severity"], "error");
    EXPECT_EQ(r["warnings"][0]["adapter"], nullptr);
    EXPECT_EQ(r["warnings"][0]["message"].get<std::string>().rfind("The system is using its basic display driver", 0),
              0u);
    EXPECT_EQ(r["integratedOnly"], false);
  }
  {
    // A device missing from the id list is named by its driver; 17 cards list 16, in number order.
    DrmTree t;
    for (int i = 0; i < 17; ++i) t.card(i, "0x8086", i == 2 ? "0x1234" : "0x5917", "i915");
    auto adapters = list_display_adapters(t.sources);
    ASSERT_EQ(adapters.size(), kMaxDisplayAdapters);
    EXPECT_EQ(adapters[2].name, "i915");
    EXPECT_EQ(adapters[10].name, "Intel Corporation UHD Graphics 620");
  }
  DrmTree empty;
  fs::remove_all(empty.sources.drm_class);
  EXPECT_EQ(empty.report(), (Json{{"adapters", Json::array()}, {"integratedOnly", false}, {"warnings", Json::array()}}));
}

TEST(GraphicsDetection, VendorsKindsAndDriverAdvice) {
  struct Kind {
    const char* name;
    std::uint16_t vendor;
    const char* vendor_word;
    std::optional<std::string_view> kind;
  };
  for (const Kind& k : std::vector<Kind>{
           {"AMD Radeon(TM) Graphics", 0x1002, "amd", "integrated"},
           {"AMD Radeon Vega 8 Graphics", 0x1002, "amd", "integrated"},
           {"AMD Radeon 680M", 0x1002, "amd", "integrated"},
           {"AMD Radeon RX 6700 XT", 0x1002, "amd", "discrete"},
           {"Intel(R) Arc(TM) A770 Graphics", 0x8086, "intel", "discrete"},
           {"Intel(R) UHD Graphics 620", 0x8086, "intel", "integrated"},
           {"NVIDIA GeForce RTX 3060", 0, "nvidia", "discrete"},
           {"Microsoft Basic Display Adapter", 0, "microsoft", std::nullopt},
           {"amdgpu", 0, "amd", "discrete"},
           {"virtio_gpu", 0, "other", std::nullopt},
       }) {
    DisplayAdapter a{k.name, "", "", k.vendor};
    EXPECT_EQ(adapter_vendor(a), k.vendor_word) << k.name;
    EXPECT_EQ(adapter_kind(a), k.kind) << k.name;
  }

  auto codes = [](const std::vector<DisplayAdapter>& adapters) {
    std::vector<std::string> out;
    const Json report = detect_graphics(adapters);
    for (const auto& w : report["warnings"]) out.push_back(w["code"]);
    return out;
  };
  using V = std::vector<std::string>;
  for (const auto& [version, old] : std::vector<std::pair<const char*, bool>>{{"27.20.100.8280", false},
                                                                              {"27.20.100.8279", true},
                                                                              {"26.20.99.9999", true},
                                                                              {"1.2.3.4", true},
                                                                              {"31.0.101.4502", false},
                                                                              {"27.20.100", false},
                                                                              {"27.20.100.8279b", false}}) {
    DisplayAdapter intel{"Intel(R) UHD Graphics 620", version, "", 0x8086};
    DisplayAdapter nvidia{"NVIDIA GeForce", "", "", 0x10DE};
    EXPECT_EQ(codes({intel, nvidia}), old ? V{"intel-driver-old"} : V{}) << version;
  }
  EXPECT_EQ(codes({{"Intel(R) HD Graphics 3000", "1.2.3.4", "", 0x8086}}), (V{"opengl-3.1", "integrated-only"}));
  for (const auto& [date, old] : std::vector<std::pair<const char*, bool>>{
           {"6-30-2022", true}, {"7-1-2022", false}, {"1/15/2021", true}, {"20220601", false}}) {
    DisplayAdapter amd{"AMD Radeon RX 6700 XT", "", date, 0x1002};
    EXPECT_EQ(codes({amd}), old ? V{"amd-driver-old"} : V{}) << date;
  }
  EXPECT_EQ(detect_graphics({{"AMD Radeon RX 6700 XT", "", "6-21-2023", 0x1002}})["adapters"][0]["driverDate"],
            "2023-06-21");
  EXPECT_EQ(detect_graphics({{"AMD Radeon RX 6700 XT", "", "20220601", 0x1002}})["adapters"][0]["driverDate"], nullptr);
  auto odd = parse_driver_date("13-40-2021-x");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->year, 2021u);
  EXPECT_EQ(odd->month, 13u);
  EXPECT_EQ(odd->day, 40u);
}

TEST(GraphicsDetection, MachineClassAndSettingsDefaults) {
  struct Case {
    std::uint64_t memory;
    unsigned threads;
    bool integrated;
    const char* level;
  };
  for (const Case& c : std::vector<Case>{{16384, 8, false, "high"},
                                         {16384, 8, true, "balanced"},
                                         {16384, 4, false, "low"},
                                         {15360, 6, false, "balanced"},
                                         {15360, 6, true, "low"},
                                         {8192, 6, false, "balanced"},
                                         {8192, 6, true, "low"},
                                         {8192, 4, false, "low"},
                                         {7680, 5, false, "balanced"},
                                         {7679, 16, false, "low"}}) {
    Json doc = graphics_defaults(Json{{"gc", "G1"}, {"graphicsAuto", "old"}}, MachineFacts{c.memory, c.threads, c.integrated});
    EXPECT_EQ(doc["graphicsAuto"], c.level) << c.memory << " " << c.threads << " " << c.integrated;
    EXPECT_EQ(doc["machine"], (Json{{"memoryMb", c.memory}, {"threads", c.threads}, {"integratedOnly", c.integrated}}));
    EXPECT_EQ(doc["gc"], "G1");
  }
}

class HardwareRoutesTest : public testing::BackendFixture {
 protected:
  void TearDown() override {
    ::unsetenv("TARVIK_DRM_CLASS_DIR");
    ::unsetenv("TARVIK_PCI_IDS");
  }
};

TEST_F(HardwareRoutesTest, HardwareSummaryAndSettingsReplies) {
  DrmTree t;
  t.card(0, "0x8086", "0x5917", "i915");
  t.card(1, "0x10de", "0x2504", "nvidia");
  ::setenv("TARVIK_DRM_CLASS_DIR", t.sources.drm_class.c_str(), 1);
  ::setenv("TARVIK_PCI_IDS", t.sources.pci_ids.c_str(), 1);
  Json reply = request("GET", "/hardware");
  ASSERT_EQ(status(reply), 200);
  EXPECT_EQ(reply["data"]["gpus"], t.report());
  EXPECT_EQ(reply["data"]["memoryMb"], read_memory_status().memory_mb);
  EXPECT_EQ(reply["data"]["threads"], read_memory_status().threads);

  for (const auto& [method, body] : std::vector<std::pair<const char*, std::optional<std::string>>>{
           {"GET", std::nullopt}, {"PUT", R"({"gc":"ZGC"})"}}) {
    Json settings = request(method, "/settings", body);
    ASSERT_EQ(status(settings), 200) << method;
    const Json& machine = settings["data"]["machine"];
    EXPECT_EQ(machine["memoryMb"], read_memory_status().memory_mb) << method;
    EXPECT_EQ(settings["data"]["graphicsAuto"],
              graphics_preset_word(pick_machine_class(machine["memoryMb"], machine["threads"], machine["integratedOnly"])))
        << method;
  }
  // The reply's additions are not stored.
  EXPECT_EQ(testing::read_file(home() / "config" / "launcher-settings.json").find("graphicsAuto"), std::string::npos);
}

}  // namespace
}  // namespace tarvik
