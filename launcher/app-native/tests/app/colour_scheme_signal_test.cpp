// The desktop's colour scheme announced by a fake settings portal on a private session bus
// reaches the window as SystemThemeChanged, and the palette follows the portal's answer.
#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/subscription.h"
#include "portal_fixture.h"
#include "theme/appearance.h"
#include "window_spine_support.h"

namespace tarvik::app::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kChildVariable = "TARVIK_PORTAL_SIGNAL_CHILD";

// The colour scheme source alone, on a tracker whose wake-ups a test can wait for.
class PortalSignalChild : public WindowSpineTest {
 public:
  // Starts and stops the source; it needs the application object to exist while it runs.
  void listen(bool on) { tracker_.update(on ? colour_scheme_signals() : ui::Subscription::none()); }

 protected:
  PortalSignalChild() {
    app.settings = Json{{"ui", {{"theme", "system"}}}};
    set_motion_mode("off");
    store_light_mode(false);
  }
  ~PortalSignalChild() override { store_light_mode(false); }

  // The messages the source sent within `within`, handled by the App.
  std::size_t handle_messages(std::chrono::milliseconds within) {
    std::vector<Message> heard;
    {
      std::unique_lock l(mu_);
      cv_.wait_for(l, within, [&] { return wakes_ > 0; });
      wakes_ = 0;
    }
    for (int i = 0; i < 100 && heard.empty(); ++i) {
      heard = tracker_.poll();
      if (heard.empty()) std::this_thread::yield();
    }
    for (auto& m : heard) {
      EXPECT_TRUE(m.is(AppMsg::SystemThemeChanged));
      send(std::move(m));
    }
    return heard.size();
  }

  std::mutex mu_;
  std::condition_variable cv_;
  int wakes_ = 0;
  ui::SubscriptionTracker tracker_{clock, [this] {
                                     std::lock_guard l(mu_);
                                     ++wakes_;
                                     cv_.notify_all();
                                   }};
};

TEST_F(PortalSignalChild, AnnouncedColourSchemeChangesRepaintInTheDesktopsScheme) {
  if (std::getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs under a private bus only";
  static int argc = 1;
  static char name[] = "tarvik-portal-signal-child";
  static char* argv[] = {name, nullptr};
  QCoreApplication qt(argc, argv);
  PortalOnBus served;
  listen(true);
  struct StopFirst {
    PortalSignalChild* test;
    ~StopFirst() { test->listen(false); }
  } stop_before_the_application_goes{this};
  const QString appearance = QStringLiteral("org.freedesktop.appearance");
  const QString scheme = QStringLiteral("color-scheme");

  // The listener connects on its own thread: announce until it hears one.
  served.portal.scheme = 2;
  std::size_t heard = 0;
  for (int i = 0; i < 200 && heard == 0; ++i) {
    served.announce(appearance, scheme, 2);
    heard = handle_messages(50ms);
  }
  ASSERT_GT(heard, 0u);
  EXPECT_TRUE(light_mode());
  while (handle_messages(300ms) > 0) {
  }

  // Other settings of the portal say nothing; the next scheme change turns the palette dark.
  served.portal.scheme = 1;
  served.announce(appearance, QStringLiteral("accent-color"), 1);
  served.announce(QStringLiteral("org.gnome.desktop.interface"), scheme, 1);
  served.announce(appearance, scheme, 1);
  EXPECT_EQ(handle_messages(10'000ms), 1u);
  EXPECT_FALSE(light_mode());
  EXPECT_EQ(handle_messages(300ms), 0u);
}

TEST(ColourSchemeSignals, ReachTheWindowFromThePortalOnAPrivateBus) {
  expect_child_passes_on_private_bus(kChildVariable, "PortalSignalChild.*");
}

}  // namespace
}  // namespace tarvik::app::test
