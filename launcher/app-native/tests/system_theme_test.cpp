// The desktop's colour scheme, read from a fake settings portal on a private session bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <string>

#include "portal_fixture.h"
#include "theme/appearance.h"

namespace tarvik::app {
namespace {

using test::FakePortal;
using test::PortalOnBus;

constexpr const char* kChildVariable = "TARVIK_PORTAL_CHILD";

// Runs in a child under its own bus (started by the test below).
TEST(PortalChild, SystemFollowsThePortalsColourScheme) {
  if (std::getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs under a private bus only";
  static int argc = 1;
  static char name[] = "tarvik-portal-child";
  static char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  // Nobody serves the portal yet.
  EXPECT_FALSE(system_prefers_light("system"));

  PortalOnBus served;
  FakePortal& portal = served.portal;

  const std::pair<int, bool> cases[] = {{2, true}, {1, false}, {0, false}};
  for (const auto& [scheme, light] : cases) {
    portal.scheme = scheme;
    EXPECT_EQ(system_prefers_light("system"), light) << scheme;
  }
  portal.scheme = 2;
  EXPECT_FALSE(system_prefers_light("System"));
  EXPECT_FALSE(system_prefers_light("dark"));
  portal.as_text = true;  // an answer that is not a number
  EXPECT_FALSE(system_prefers_light("system"));
}

TEST(SystemTheme, AsksTheDesktopPortalOnAPrivateBus) {
  test::expect_child_passes_on_private_bus(kChildVariable, "PortalChild.*");
}

// Without any session bus "system" reads as dark.
TEST(SystemTheme, NoBusMeansDark) {
  if (std::getenv(kChildVariable) != nullptr) GTEST_SKIP();
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string keep = saved ? saved : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvik-no-bus", 1);
  EXPECT_FALSE(system_prefers_light("system"));
  if (saved) ::setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1); else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace tarvik::app
