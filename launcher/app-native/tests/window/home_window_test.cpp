// A new player's road in the real launcher window, on a game mirror: an offline name from the
// welcome step and a first profile from Home, made on the Library, up to Home's hero with its
// Play. The mirror's game is a real one for the system JDK that ends once its stop file appears
// in the profile's folder; the client jar fails and one asset fails, stalls or is served as the
// test says.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>

#include "harness/mirror_home.h"
#include "harness/screen_checks.h"
#include "harness/window_harness.h"
#include "launch/launch_mirror.h"
#include "tarvik/digest.h"
#include "tarvik/json_io.h"

namespace tarvik::harness {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The most frequent colour inside `area`, 0xRRGGBB.
std::uint32_t dominant_colour(const Screenshot& shot, const Rect& area) {
  std::map<std::uint32_t, int> counts;
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x) ++counts[shot.pixel(x, y)];
  std::uint32_t best = 0xFFFFFFFF;
  int most = 0;
  for (const auto& [colour, n] : counts)
    if (colour != 0xFFFFFFFF && n > most) best = colour, most = n;
  return best;
}
int red(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int blue(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
bool greenish(std::uint32_t c) { return green(c) > red(c) + 40 && green(c) > blue(c) + 10; }

// The profile folder of the only profile in the back end's home.
std::optional<fs::path> only_profile(const LauncherHome& home) {
  std::optional<fs::path> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(home.backend() / "instances", ec)) {
    if (!fs::is_regular_file(entry.path() / "instance.json")) continue;
    if (found) return std::nullopt;
    found = entry.path();
  }
  return found;
}

// The text field named `name` (a field's role name differs between accessibility stacks).
std::optional<Control> find_field(const LauncherRun& run, const std::string& name) {
  for (auto& c : run.controls())
    if (c.name == name && (c.role == "entry" || c.role == "text" || c.role == "password text")) return c;
  return std::nullopt;
}
std::optional<Control> wait_for_field(const LauncherRun& run, const std::string& name) {
  std::optional<Control> found;
  wait_until([&] { return (found = find_field(run, name)).has_value(); });
  return found;
}

enum class AssetAnswer { Fail, Stall, Serve };

class HomeWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    session = WindowSession::shared();
    if (session == nullptr) GTEST_SKIP() << "needs Xvfb";
    client = testing::waiting_game_client(work.path());
    if (client.empty()) GTEST_SKIP() << "needs the JDK's compiler for the test game";
    mirror = std::make_unique<testing::LaunchMirror>(client);
    // The client jar fails while `fail_client` holds; one asset object fails, stalls or is served.
    const std::string client_path = "/client/" + std::string(testing::kMirrorGameVersion) + "/client.jar";
    mirror->server.on(client_path, [this](const testing::FixtureRequest&) {
      return fail_client ? testing::FixtureResponse::with_status(404) : testing::FixtureResponse::ok(client);
    });
    const std::string asset = mirror->assets.begin()->second;
    const std::string hash = sha1_hex(asset);
    asset_path = "/" + hash.substr(0, 2) + "/" + hash;
    mirror->server.on(asset_path, [this, asset](const testing::FixtureRequest&) {
      if (asset_answer == AssetAnswer::Fail) return testing::FixtureResponse::with_status(404);
      testing::FixtureResponse r = testing::FixtureResponse::ok(asset);
      r.stall = asset_answer == AssetAnswer::Stall;
      return r;
    });
    use_mirror(home, *mirror);
    testing::LaunchMirror::prepare_data_folder(home.backend());
    // No window manager here to bring a minimised window back.
    home.write_backend_file("config/launcher-settings.json", to_pretty(Json{{"minimizeOnLaunch", false}}));
  }
  void TearDown() override {
    if (mirror) mirror->server.release_stalled();
  }

  // A screenshot once `name` is on the screen, with the control as drawn in it.
  std::pair<Screenshot, Control> shot_of(LauncherRun& run, const std::string& name, const std::string& tag,
                                         const std::string& role = {}) {
    auto c = run.wait_for_control(name, role);
    EXPECT_TRUE(c) << name << "\n" << run.dump() << run.errors();
    if (!c) return {};
    // Let the control's entrance settle: the grab is taken once its bounds stay put.
    Control settled = *c;
    wait_until(
        [&] {
          auto again = run.find_control(name, role);
          if (!again) return false;
          const bool same = again->bounds.x == settled.bounds.x && again->bounds.y == settled.bounds.y &&
                            again->bounds.width == settled.bounds.width;
          settled = *again;
          return same;
        },
        5s);
    return {session->screenshot(tag), settled};
  }

  WindowSession* session = nullptr;
  testing::TempDir work;
  std::string client;
  std::unique_ptr<testing::LaunchMirror> mirror;
  std::atomic<bool> fail_client{true};
  std::atomic<AssetAnswer> asset_answer{AssetAnswer::Fail};
  std::string asset_path;
  LauncherHome home;
};

TEST_F(HomeWindow, ANewPlayerGoesFromAnOfflineNameToTheirFirstProfile) {
  LauncherRun run(*session, home);

  // The welcome step.
  {
    auto [shot, add] = shot_of(run, "Add offline name", "welcome");
    ASSERT_TRUE(run.wait_for_text("Sign in to play")) << run.dump();
    expect_drawn(shot, add);
    session->click(add);
  }

  // An offline name: the space is dropped as it is typed, Enter adds the account.
  {
    auto field = wait_for_field(run, "Offline name");
    ASSERT_TRUE(field) << run.dump();
    session->click(*field);
    session->type("Steve 2");
    expect_drawn(session->screenshot("offline-name"), *field);
    session->press_key("Return");
  }

  // Home's first-profile welcome, then a new profile.
  {
    ASSERT_TRUE(run.wait_for_text("Your first profile")) << run.dump() << run.errors();
    auto [shot, start] = shot_of(run, "New profile", "first-profile", "push button");
    expect_drawn(shot, start);
    session->click(start);
  }
  {
    auto field = wait_for_field(run, "Profile name");
    ASSERT_TRUE(field) << run.dump();
    session->click(*field);
    session->type("E2E World");
    auto [shot, create] = shot_of(run, "Create profile", "new-profile", "push button");
    expect_drawn(shot, create);
    session->click(create);
  }

  // The panel lives on the Library; the player goes back to Home, where the hero names the
  // profile with the accent Play.
  ASSERT_TRUE(run.wait_until_gone("Create profile", 10s)) << "the panel closes";
  ASSERT_TRUE(run.wait_for_text("E2E World")) << run.dump();
  {
    auto home_tab = run.wait_for_control("Home", "push button");
    ASSERT_TRUE(home_tab) << run.dump();
    session->click(*home_tab);
  }
  Control play;
  {
    ASSERT_TRUE(run.wait_until_gone("Search profiles", 10s)) << run.dump();
    auto [shot, button] = shot_of(run, "Play", "hero", "push button");
    play = button;
    expect_drawn(shot, play);
    EXPECT_TRUE(greenish(dominant_colour(shot, play.bounds))) << std::hex << dominant_colour(shot, play.bounds);
  }
  const auto profile = only_profile(home);
  ASSERT_TRUE(profile) << "one profile folder";
}

}  // namespace
}  // namespace tarvik::harness
