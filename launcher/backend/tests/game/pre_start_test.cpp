// The adjustments of a profile's files right before its game starts, and the player identity.
#include "tarvik/backend/game/options/pre_start.h"

#include <gtest/gtest.h>

#include "tarvik/backend/auth/offline_uuid.h"
#include "tarvik/backend/game/game_paths.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

struct PreStartFixture {
  testing::TempDir dir;
  fs::path profile = dir / "profile";
  PreparedLaunch prepared;
  std::string warnings;

  explicit PreStartFixture(std::string version = "1.21.4", bool level_is_set = true) {
    fs::create_directories(profile);
    prepared.plan.profile_folder = profile;
    prepared.plan.game_version = std::move(version);
    prepared.plan.graphics = GraphicsPreset::Balanced;
    prepared.profile_folder = profile;
    if (level_is_set) write_file(profile / kGraphicsLevelFile, "balanced\n");
  }
  void adjust() {
    ::testing::internal::CaptureStderr();
    apply_profile_adjustments(prepared);
    warnings = ::testing::internal::GetCapturedStderr();
  }
  std::string options() const { return fs::exists(profile / "options.txt") ? read_file(profile / "options.txt") : ""; }
  std::string marker() const { return fs::exists(profile / kFpsMarkerFile) ? read_file(profile / kFpsMarkerFile) : "-"; }
};

std::string lines_of(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out;
  for (const auto& [k, v] : entries) out += k + v + "\n";
  return out;
}

TEST(PreStart, FirstLaunchVideoDefaults) {
  struct Case {
    std::optional<std::string> before;
    bool marker_before;
    std::string after;
    std::string marker;
  };
  const std::vector<Case> cases = {
      {std::nullopt, false, "maxFps:260\nenableVsync:false\n", "1"},
      {"lang:en_us", false, "lang:en_us\nmaxFps:260\nenableVsync:false\n", "1"},
      {"enableVsync:true\n", false, "enableVsync:true\nmaxFps:260\n", "1"},
      {"maxFps:120 \r\nfov:70\r\n", false, "maxFps:260\nfov:70\n", "1"},
      {"maxFps:120 \n", true, "maxFps:120 \n", "old"},
      {"maxFps:144\n", false, "maxFps:144\n", "1"},
  };
  for (const auto& c : cases) {
    PreStartFixture fx;
    if (c.before) write_file(fx.profile / "options.txt", *c.before);
    if (c.marker_before) write_file(fx.profile / kFpsMarkerFile, "old");
    fx.adjust();
    EXPECT_EQ(fx.options(), c.after) << c.before.value_or("(none)");
    EXPECT_EQ(fx.marker(), c.marker) << c.before.value_or("(none)");
    EXPECT_EQ(fx.warnings, "") << c.before.value_or("(none)");
  }

  // Too large: never changed; every adjustment that has to read it says so.
  PreStartFixture big("1.21.4", false);
  const std::string huge(1048577, 'x');
  write_file(big.profile / "options.txt", huge);
  big.adjust();
  EXPECT_EQ(big.options(), huge);
  EXPECT_EQ(big.marker(), "-");
  EXPECT_EQ(big.warnings, std::string(kVideoDefaultsFailed) + "\n" + kGraphicsLevelFailed + "\n");
}

TEST(PreStart, GraphicsLevel) {
  for (const char* version : {"1.12.2", "1.21.4"}) {
    PreStartFixture fx(version, false);
    fx.prepared.plan.graphics = GraphicsPreset::Low;
    fx.adjust();
    // 1.12.2 also gets the legacy network option (no mods folder).
    const std::string network = std::string(version) == "1.12.2" ? "useNativeTransport:false\n" : "";
    EXPECT_EQ(fx.options(),
              "maxFps:260\nenableVsync:false\n" + lines_of(graphics_preset_options(GraphicsPreset::Low, version)) + network)
        << version;
    EXPECT_EQ(read_file(fx.profile / kGraphicsLevelFile), "low");
  }
  EXPECT_EQ(lines_of(graphics_preset_options(GraphicsPreset::Low, "1.12.2")),
            "renderDistance:6\nparticles:2\nmipmapLevels:0\nentityShadows:false\nfancyGraphics:false\nao:0\n"
            "clouds:false\n");
  EXPECT_EQ(lines_of(graphics_preset_options(GraphicsPreset::Low, "1.21.4")),
            "renderDistance:6\nparticles:2\nmipmapLevels:0\nentityShadows:false\nsimulationDistance:5\n"
            "graphicsMode:0\nao:false\nrenderClouds:\"false\"\nbiomeBlendRadius:0\nentityDistanceScaling:0.75\n");
  EXPECT_EQ(graphics_preset_options(GraphicsPreset::High, "1.+9.4")[4].first, "fancyGraphics:");
  EXPECT_EQ(graphics_preset_options(GraphicsPreset::High, "1.13")[4].first, "simulationDistance:");

  // A stored level naming this launch's changes nothing; "High" counts as missing, and then an
  // options file with a render distance only gets the level file.
  PreStartFixture same;
  write_file(same.profile / "options.txt", "maxFps:60\nrenderDistance:12\n");
  same.adjust();
  EXPECT_EQ(same.options(), "maxFps:60\nrenderDistance:12\n");
  PreStartFixture upper("1.21.4", false);
  write_file(upper.profile / kGraphicsLevelFile, "High");
  write_file(upper.profile / "options.txt", "maxFps:60\nrenderDistance:12\n");
  upper.adjust();
  EXPECT_EQ(upper.options(), "maxFps:60\nrenderDistance:12\n");
  EXPECT_EQ(read_file(upper.profile / kGraphicsLevelFile), "balanced");
  // Another level is applied over what is there.
  PreStartFixture other("1.21.4", false);
  write_file(other.profile / kGraphicsLevelFile, "low");
  write_file(other.profile / "options.txt", "maxFps:60\nrenderDistance:12\n");
  other.adjust();
  EXPECT_NE(other.options().find("renderDistance:10\n"), std::string::npos);
  EXPECT_EQ(read_file(other.profile / kGraphicsLevelFile), "balanced");
}

TEST(PreStart, PendingGraphicsChoice) {
  PreStartFixture fx;
  write_file(fx.profile / "options.txt", "maxFps:60\n");
  write_file(fx.profile / "graphics-api-pending.txt", " vulkan\r\n");
  fx.prepared.client_data_version = 4556;
  fx.adjust();
  EXPECT_EQ(fx.options(), "maxFps:60\nversion:4556\npreferredGraphicsBackend:\"vulkan\"\n");
  EXPECT_FALSE(fs::exists(fx.profile / "graphics-api-pending.txt"));

  PreStartFixture kept;
  write_file(kept.profile / "options.txt", "maxFps:60\n");
  write_file(kept.profile / "graphics-api-pending.txt", "Vulkan");
  kept.adjust();
  EXPECT_EQ(kept.options(), "maxFps:60\n");
  EXPECT_TRUE(fs::exists(kept.profile / "graphics-api-pending.txt"));
  EXPECT_EQ(kept.warnings, std::string(kPendingGraphicsFailed) + "\n");
}

TEST(PreStart, SodiumPromptAndLegacyNetworkOption) {
  PreStartFixture fx;
  write_file(fx.profile / "options.txt", "maxFps:60\n");
  write_file(fx.profile / "config" / "sodium-options.json", R"({"quality":{"x":1},"notifications":{"has_seen_donation_prompt":true}})");
  fx.adjust();
  EXPECT_EQ(read_file(fx.profile / "config" / "sodium-options.json"),
            "{\n  \"notifications\": {\n    \"has_cleared_donation_button\": true,\n    \"has_seen_donation_prompt\": "
            "true\n  },\n  \"quality\": {\n    \"x\": 1\n  }\n}");
  const std::string both = R"({"notifications":{"has_cleared_donation_button":true,"has_seen_donation_prompt":true}})";
  for (const std::string& text : {both, std::string(R"({"notifications":5})"), std::string("not json")}) {
    write_file(fx.profile / "config" / "sodium-options.json", text);
    fx.adjust();
    EXPECT_EQ(read_file(fx.profile / "config" / "sodium-options.json"), text);
    EXPECT_EQ(fx.warnings, "");
  }

  struct Case {
    const char* version;
    const char* jar;  // in mods, or nullptr
    bool set;
  };
  for (const Case& c : {Case{"1.12.2", "Sarcio-1.2.JAR", false}, Case{"1.12.2", "other.jar", true},
                        Case{"1.12.2", nullptr, true}, Case{"1.20.1", nullptr, false}}) {
    PreStartFixture legacy(c.version);
    write_file(legacy.profile / "options.txt", "maxFps:60\n");
    if (c.jar) write_file(legacy.profile / "mods" / c.jar, "jar");
    legacy.adjust();
    EXPECT_EQ(legacy.options(), c.set ? "maxFps:60\nuseNativeTransport:false\n" : "maxFps:60\n") << c.version;
  }
}

TEST(PreStart, OfflineIdentity) {
  EXPECT_EQ(offline_player_uuid("Steve"), "5627dd98e6be3c21b8a8e92344183641");
  EXPECT_EQ(offline_player_uuid("Steve"), offline_player_uuid("Steve"));
  for (const char* name : {"ab", "abcdefghijklmnopq", "J\xC3\xB6rg", "a b", "a-b"}) {
    EXPECT_FALSE(is_valid_offline_name(name)) << name;
    PreStartFixture fx;
    fs::create_directories(fx.profile / "natives" / "tarvik-run-abcdef");
    fx.prepared.run_folder = RunFolder(fx.profile / "natives" / "tarvik-run-abcdef");
    ::testing::internal::CaptureStderr();
    auto r = apply_pre_start_adjustments(std::move(fx.prepared), OfflinePlayer{name}, LaunchServices{});
    ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().status, 422);
    EXPECT_EQ(r.error().message, kPrepInvalid);
    EXPECT_FALSE(fs::exists(fx.profile / "natives" / "tarvik-run-abcdef")) << name;
  }
  for (const char* name : {"abc", "abcdefghijklmnop", "Steve_99"}) EXPECT_TRUE(is_valid_offline_name(name)) << name;
}

}  // namespace
}  // namespace tarvik
