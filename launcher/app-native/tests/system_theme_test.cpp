// The desktop's colour scheme, read from a fake settings portal on a private session bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "look_test_support.h"
#include "theme/appearance.h"

namespace tarvik::app {
namespace {

constexpr const char* kChildVariable = "TARVIK_PORTAL_CHILD";

// Answers `Read("org.freedesktop.appearance", "color-scheme")` with a scheme number
// wrapped twice in a variant, as the real portal does.
class FakePortal final : public QDBusVirtualObject {
 public:
  std::atomic<int> scheme{0};
  std::atomic<bool> as_text{false};

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QStringLiteral("org.freedesktop.portal.Settings") ||
        message.member() != QStringLiteral("Read")) {
      return false;
    }
    const auto args = message.arguments();
    if (args.size() != 2 || args[0].toString() != QStringLiteral("org.freedesktop.appearance") ||
        args[1].toString() != QStringLiteral("color-scheme")) {
      connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), "no"));
      return true;
    }
    const QVariant inner = as_text ? QVariant(QStringLiteral("2")) : QVariant(static_cast<uint>(scheme.load()));
    connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(inner))))));
    return true;
  }
};

// Runs in a child under its own bus (started by the test below).
TEST(PortalChild, SystemFollowsThePortalsColourScheme) {
  if (std::getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs under a private bus only";
  static int argc = 1;
  static char name[] = "tarvik-portal-child";
  static char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  // Nobody serves the portal yet.
  EXPECT_FALSE(system_prefers_light("system"));

  QThread thread;
  thread.start();
  FakePortal portal;
  portal.moveToThread(&thread);
  QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
  ASSERT_TRUE(bus.isConnected());
  ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
  ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal));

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

  bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
  QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
  thread.quit();
  thread.wait();
}

TEST(SystemTheme, AsksTheDesktopPortalOnAPrivateBus) {
  if (std::system("command -v dbus-run-session >/dev/null 2>&1") != 0) GTEST_SKIP() << "dbus-daemon is not installed";
  const auto dir = std::filesystem::temp_directory_path() / ("tarvik-portal-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // A bus without service activation, so no real portal can start on it.
  std::ofstream(dir / "bus.conf") << "<busconfig><type>session</type><listen>unix:tmpdir=" << dir.string()
                                  << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                     "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                     "<allow own=\"*\"/></policy></busconfig>\n";
  test::expect_child_passes(std::string("env ") + kChildVariable + "=1 dbus-run-session --config-file='" +
                                (dir / "bus.conf").string() + "' --",
                            "PortalChild.*", dir);
  std::filesystem::remove_all(dir);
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
