// Listens on the session bus for the settings portal's SettingChanged signal of the desktop's
// colour scheme ("org.freedesktop.appearance" "color-scheme"). The signal only says that the
// scheme changed; the update reads the preference again through the portal.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include "app/subscription.h"

namespace tarvik::app {

namespace {

using namespace std::chrono_literals;

constexpr auto kStopCheck = 100ms;

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kSettingChanged = QStringLiteral("SettingChanged");

void wait_for_stop(ui::Sender& sender) {
  while (!sender.wait_for_stop(std::chrono::hours(1))) {
  }
}

void listen(ui::Sender& sender) {
  if (QCoreApplication::instance() == nullptr) return wait_for_stop(sender);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return wait_for_stop(sender);

  // Each matching signal ends one run of the loop with 0; the stop ends it with 1.
  QEventLoop loop;
  QTimer stop_check;
  stop_check.setInterval(kStopCheck);
  QObject::connect(&stop_check, &QTimer::timeout, &loop, [&] {
    if (sender.stopped()) loop.exit(1);
  });
  stop_check.start();
  // The bus filters on the first two arguments, the namespace and the key.
  const QStringList match{QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme")};
  if (!bus.connect(kPortalService, kPortalPath, kSettingsInterface, kSettingChanged, match, QStringLiteral("ssv"), &loop,
                   SLOT(quit()))) {
    return wait_for_stop(sender);
  }
  while (loop.exec() == 0) {
    if (!sender.send(Message(AppMsg::SystemThemeChanged))) break;
  }
  bus.disconnect(kPortalService, kPortalPath, kSettingsInterface, kSettingChanged, match, QStringLiteral("ssv"), &loop,
                 SLOT(quit()));
}

}  // namespace

ui::Subscription colour_scheme_signals() { return ui::Subscription::channel("colour-scheme-signals", 2, &listen); }

}  // namespace tarvik::app
