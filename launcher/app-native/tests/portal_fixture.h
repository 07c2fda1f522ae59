#pragma once
// A fake desktop settings portal for tests that run as a child under a private session bus:
// it answers `Read("org.freedesktop.appearance", "color-scheme")` and announces changes with
// the SettingChanged signal, as the real portal does.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <unistd.h>

#include "look_test_support.h"

namespace tarvik::app::test {

inline const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");

// Answers the colour scheme with its number wrapped twice in a variant.
class FakePortal final : public QDBusVirtualObject {
 public:
  std::atomic<int> scheme{0};
  std::atomic<bool> as_text{false};

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != kPortalSettings || message.member() != QStringLiteral("Read")) return false;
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

// The portal served on a connection and thread of its own, under the portal's bus name.
class PortalOnBus {
 public:
  PortalOnBus() {
    thread_.start();
    portal.moveToThread(&thread_);
    bus_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal")));
    EXPECT_TRUE(bus_->isConnected());
    EXPECT_TRUE(bus_->registerService(kPortalService));
    EXPECT_TRUE(bus_->registerVirtualObject(kPortalPath, &portal));
  }
  ~PortalOnBus() {
    bus_->unregisterObject(kPortalPath);
    bus_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    thread_.quit();
    thread_.wait();
  }
  PortalOnBus(const PortalOnBus&) = delete;
  PortalOnBus& operator=(const PortalOnBus&) = delete;

  // Sends SettingChanged(name_space, key, a number in a variant).
  void announce(const QString& name_space, const QString& key, uint value) {
    QDBusMessage signal = QDBusMessage::createSignal(kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"));
    signal << name_space << key << QVariant::fromValue(QDBusVariant(QVariant(value)));
    EXPECT_TRUE(bus_->send(signal));
  }

  FakePortal portal;

 private:
  QThread thread_;
  std::unique_ptr<QDBusConnection> bus_;
};

// Runs the tests matching `filter` of this program as a child under a private session bus
// without service activation (no real portal can start on it), with `child_variable` set,
// and expects its one test to pass.
inline void expect_child_passes_on_private_bus(const char* child_variable, const std::string& filter) {
  if (std::system("command -v dbus-run-session >/dev/null 2>&1") != 0) GTEST_SKIP() << "dbus-daemon is not installed";
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tarvik-portal-" + std::to_string(::getpid()) + "-" + std::string(child_variable));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "bus.conf") << "<busconfig><type>session</type><listen>unix:tmpdir=" << dir.string()
                                  << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                     "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                     "<allow own=\"*\"/></policy></busconfig>\n";
  expect_child_passes(std::string("env ") + child_variable + "=1 dbus-run-session --config-file='" +
                          (dir / "bus.conf").string() + "' --",
                      filter, dir);
  std::filesystem::remove_all(dir);
}

}  // namespace tarvik::app::test
