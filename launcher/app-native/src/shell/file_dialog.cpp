#include "shell/file_dialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QFileDialog>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <atomic>
#include <memory>
#include <thread>

#include "shell/portal_request.h"
#include "tarvik/url.h"

namespace {

// The portal's filter: a name and (kind, pattern) pairs; kind 0 is a glob.
struct PortalPattern {
  uint kind = 0;
  QString pattern;
};
struct PortalFilter {
  QString name;
  QList<PortalPattern> patterns;
};

}  // namespace

Q_DECLARE_METATYPE(PortalPattern)
Q_DECLARE_METATYPE(PortalFilter)

namespace {

QDBusArgument& operator<<(QDBusArgument& out, const PortalPattern& p) {
  out.beginStructure();
  out << p.kind << p.pattern;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, PortalPattern& p) {
  in.beginStructure();
  in >> p.kind >> p.pattern;
  in.endStructure();
  return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const PortalFilter& f) {
  out.beginStructure();
  out << f.name << f.patterns;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, PortalFilter& f) {
  in.beginStructure();
  in >> f.name >> f.patterns;
  in.endStructure();
  return in;
}

}  // namespace

namespace tarvik::app {

namespace fs = std::filesystem;

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kChooser = QStringLiteral("org.freedesktop.portal.FileChooser");
constexpr int kPortalCallTimeoutMs = 10000;

using Kind = DialogKind;
using Question = DialogQuestion;

void register_portal_types() {
  static const bool done = [] {
    qDBusRegisterMetaType<PortalPattern>();
    qDBusRegisterMetaType<QList<PortalPattern>>();
    qDBusRegisterMetaType<PortalFilter>();
    qDBusRegisterMetaType<QList<PortalFilter>>();
    return true;
  }();
  (void)done;
}

PortalFilter portal_filter(const FileTypeFilter& filter) {
  PortalFilter out{QString::fromStdString(filter.name), {}};
  for (const auto& p : filter.patterns) out.patterns.push_back(PortalPattern{0, QString::fromStdString(p)});
  return out;
}

std::optional<fs::path> first_path(const QVariantMap& results) {
  const QVariant uris = results.value(QStringLiteral("uris"));
  QStringList list = uris.toStringList();
  if (list.isEmpty() && uris.canConvert<QDBusArgument>()) uris.value<QDBusArgument>() >> list;
  if (list.isEmpty()) return std::nullopt;
  return path_of_file_uri(list.front().toStdString());
}

// The portal's answer, or nothing at all (outer) when no portal answered the call.
std::optional<std::optional<fs::path>> ask_portal(const Question& question) {
  if (QCoreApplication::instance() == nullptr) return std::nullopt;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::nullopt;
  register_portal_types();

  static std::atomic<unsigned> counter{0};
  const QString token = QStringLiteral("tarvik%1").arg(++counter);
  QString sender = bus.baseService();
  sender.remove(0, 1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  QString handle = kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;

  QEventLoop loop;
  PortalRequest request(loop);
  const QString request_interface = QStringLiteral("org.freedesktop.portal.Request");
  const QString response = QStringLiteral("Response");
  // Listen before asking, so that an answer cannot come first.
  bus.connect(kPortalService, handle, request_interface, response, &request, SLOT(respond(uint, QVariantMap)));

  QVariantMap options;
  options.insert(QStringLiteral("handle_token"), token);
  options.insert(QStringLiteral("modal"), true);
  if (question.filter) {
    const PortalFilter filter = portal_filter(*question.filter);
    options.insert(QStringLiteral("filters"), QVariant::fromValue(QList<PortalFilter>{filter}));
    options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filter));
  }
  if (question.kind == Kind::Folder) options.insert(QStringLiteral("directory"), true);
  if (question.kind == Kind::Save) options.insert(QStringLiteral("current_name"), QString::fromStdString(question.default_name));

  QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kChooser,
                                                     question.kind == Kind::Save ? QStringLiteral("SaveFile")
                                                                                 : QStringLiteral("OpenFile"));
  call << QString() << QString::fromStdString(question.title) << options;
  const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    bus.disconnect(kPortalService, handle, request_interface, response, &request, SLOT(respond(uint, QVariantMap)));
    return std::nullopt;
  }
  // An older portal may answer on a path of its own choosing.
  const QString answered_path = reply.arguments().front().value<QDBusObjectPath>().path();
  if (!answered_path.isEmpty() && answered_path != handle) {
    bus.disconnect(kPortalService, handle, request_interface, response, &request, SLOT(respond(uint, QVariantMap)));
    handle = answered_path;
    bus.connect(kPortalService, handle, request_interface, response, &request, SLOT(respond(uint, QVariantMap)));
  }
  // A portal that goes away without answering leaves the question unanswered by the user.
  QDBusServiceWatcher watcher(kPortalService, bus, QDBusServiceWatcher::WatchForUnregistration);
  QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, &QEventLoop::quit);
  if (!request.answered()) loop.exec();
  bus.disconnect(kPortalService, handle, request_interface, response, &request, SLOT(respond(uint, QVariantMap)));
  if (request.response() != 0) return std::optional<fs::path>();
  return first_path(request.results());
}

// The toolkit's own dialog, opened without blocking on the window's thread.
void ask_toolkit_dialog(Question question, DialogAnswer answer) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    answer(std::nullopt);
    return;
  }
  QMetaObject::invokeMethod(
      app,
      [question = std::move(question), answer = std::move(answer)] {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
          answer(std::nullopt);
          return;
        }
        auto* dialog = new QFileDialog(nullptr, QString::fromStdString(question.title));
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        dialog->setAttribute(Qt::WA_DeleteOnClose, true);
        switch (question.kind) {
          case Kind::Open:
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setFileMode(QFileDialog::ExistingFile);
            break;
          case Kind::Save:
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
            dialog->selectFile(QString::fromStdString(question.default_name));
            break;
          case Kind::Folder:
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly, true);
            break;
        }
        if (question.filter) {
          QStringList patterns;
          for (const auto& p : question.filter->patterns) patterns << QString::fromStdString(p);
          dialog->setNameFilter(QString::fromStdString(question.filter->name) + QStringLiteral(" (") +
                                patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
        }
        auto answered = std::make_shared<bool>(false);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer, answered](const QString& file) {
          if (*answered) return;
          *answered = true;
          answer(file.isEmpty() ? std::nullopt : std::optional<fs::path>(fs::path(file.toStdString())));
        });
        QObject::connect(dialog, &QDialog::finished, dialog, [answer, answered](int) {
          if (*answered) return;
          *answered = true;
          answer(std::nullopt);
        });
        dialog->open();
      },
      Qt::QueuedConnection);
}

void ask(Question question, DialogAnswer answer) {
  try {
    std::thread([question = std::move(question), answer = std::move(answer)]() mutable {
      if (auto from_portal = ask_portal(question)) {
        answer(*from_portal);
        return;
      }
      ask_toolkit_dialog(std::move(question), std::move(answer));
    }).detach();
  } catch (...) {
    // No thread to ask on: the question goes unanswered by the user, so it is answered empty.
    answer(std::nullopt);
  }
}

}  // namespace

void DesktopFileDialogs::open_file(std::string title, std::optional<FileTypeFilter> filter, DialogAnswer answer) {
  ask(Question{Kind::Open, std::move(title), {}, std::move(filter)}, std::move(answer));
}

void DesktopFileDialogs::save_file(std::string title, std::string default_name, std::optional<FileTypeFilter> filter,
                                   DialogAnswer answer) {
  ask(Question{Kind::Save, std::move(title), std::move(default_name), std::move(filter)}, std::move(answer));
}

void DesktopFileDialogs::pick_folder(std::string title, DialogAnswer answer) {
  ask(Question{Kind::Folder, std::move(title), {}, std::nullopt}, std::move(answer));
}

void FakeFileDialogs::open_file(std::string title, std::optional<FileTypeFilter> filter, DialogAnswer answer) {
  std::lock_guard lock(mu_);
  asked_.push_back(Question{Kind::Open, std::move(title), {}, std::move(filter)});
  open_.push_back(std::move(answer));
}

void FakeFileDialogs::save_file(std::string title, std::string default_name, std::optional<FileTypeFilter> filter,
                                DialogAnswer answer) {
  std::lock_guard lock(mu_);
  asked_.push_back(Question{Kind::Save, std::move(title), std::move(default_name), std::move(filter)});
  open_.push_back(std::move(answer));
}

void FakeFileDialogs::pick_folder(std::string title, DialogAnswer answer) {
  std::lock_guard lock(mu_);
  asked_.push_back(Question{Kind::Folder, std::move(title), {}, std::nullopt});
  open_.push_back(std::move(answer));
}

std::vector<DialogQuestion> FakeFileDialogs::questions() const {
  std::lock_guard lock(mu_);
  return asked_;
}

bool FakeFileDialogs::answer(std::optional<fs::path> path) {
  DialogAnswer next;
  {
    std::lock_guard lock(mu_);
    if (open_.empty()) return false;
    next = std::move(open_.front());
    open_.erase(open_.begin());
  }
  next(std::move(path));
  return true;
}

std::optional<fs::path> path_of_file_uri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (!uri.starts_with(kScheme)) return std::nullopt;
  uri.remove_prefix(kScheme.size());
  const auto slash = uri.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = uri.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string path = percent_decode(uri.substr(slash));
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return fs::path(path);
}

}  // namespace tarvik::app
