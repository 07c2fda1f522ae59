// The unread count as the launcher entry signal on the session bus, which docks and task
// bars read: the count, and whether to show it at all. The picture is for hosts that draw
// our own overlay; the signal carries the number only.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include "app/unread_badge.h"

namespace tarvik::app {
namespace {

class SessionBadgeSink final : public BadgeSink {
 public:
  void show(std::uint64_t count, const std::string&, const std::optional<BadgePicture>&) override {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/tarvik"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    QVariantMap props;
    props.insert(QStringLiteral("count"), QVariant::fromValue<qint64>(static_cast<qint64>(count)));
    props.insert(QStringLiteral("count-visible"), count > 0);
    signal << QStringLiteral("application://tarvik.desktop") << props;
    bus.send(signal);
  }
};

}  // namespace

std::unique_ptr<BadgeSink> make_session_badge_sink() { return std::make_unique<SessionBadgeSink>(); }

}  // namespace tarvik::app
