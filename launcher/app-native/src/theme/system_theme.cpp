// The desktop's light or dark preference, read from the settings portal on the
// session bus: "org.freedesktop.appearance" "color-scheme" 1 asks for dark, 2 for light.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

#include "theme/appearance.h"

namespace tarvik::app {

namespace {

constexpr int kPortalTimeoutMs = 1000;

// The portal wraps its answer in one or two variants.
std::optional<unsigned> unwrap_uint(QVariant v) {
  for (int depth = 0; depth < 4 && v.userType() == qMetaTypeId<QDBusVariant>(); ++depth) {
    v = v.value<QDBusVariant>().variant();
  }
  // A number only: a text that happens to read as one is no answer.
  switch (v.typeId()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::LongLong: break;
    default: return std::nullopt;
  }
  bool ok = false;
  const unsigned n = v.toUInt(&ok);
  if (!ok) return std::nullopt;
  return n;
}

bool portal_prefers_light() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
  call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
  const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  const auto scheme = unwrap_uint(reply.arguments().first());
  return scheme && *scheme == 2;
}

}  // namespace

bool system_prefers_light(std::string_view theme) {
  if (theme == "light") return true;
  if (theme == "system") return portal_prefers_light();
  return false;
}

}  // namespace tarvik::app
