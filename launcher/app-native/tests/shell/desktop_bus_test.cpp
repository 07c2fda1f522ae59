// The desktop's file manager and file chooser, faked on a private session bus: a file shown
// in its folder, and the file dialog's questions and answers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <unistd.h>

#include "look_test_support.h"
#include "shell/file_dialog.h"
#include "shell/shell_calls.h"
#include "shell/shell_test_support.h"

namespace tarvik::app {
namespace {

namespace fs = std::filesystem;
using tarvik::testing::ScopedEnv;

constexpr const char* kChildVariable = "TARVIK_DESKTOP_BUS_CHILD";

// Records ShowItems calls as "<uri>,<uri>|<startup id>".
class FakeFileManager final : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QStringLiteral("org.freedesktop.FileManager1") ||
        message.member() != QStringLiteral("ShowItems"))
      return false;
    const auto args = message.arguments();
    {
      std::lock_guard lock(mu);
      calls.push_back((args.value(0).toStringList().join(QLatin1Char(',')) + QLatin1Char('|') + args.value(1).toString())
                          .toStdString());
    }
    connection.send(message.createReply());
    return true;
  }
  std::vector<std::string> seen() {
    std::lock_guard lock(mu);
    return calls;
  }
  std::mutex mu;
  std::vector<std::string> calls;
};

// Answers OpenFile and SaveFile at once with `response` and `uri`, on the request handle the
// caller asked for, and records each question as "<method>|<title>|<options>".
class FakeChooser final : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QStringLiteral("org.freedesktop.portal.FileChooser")) return false;
    const auto args = message.arguments();
    const QVariantMap options = qdbus_cast<QVariantMap>(args.value(2));
    std::string seen = message.member().toStdString() + "|" + args.value(1).toString().toStdString();
    if (options.contains(QStringLiteral("filters"))) seen += "|filters=" + filters_text(options.value(QStringLiteral("filters")));
    for (const char* flag : {"directory", "current_name"})
      if (options.contains(QLatin1String(flag)))
        seen += std::string("|") + flag + "=" + options.value(QLatin1String(flag)).toString().toStdString();
    {
      std::lock_guard lock(mu);
      questions.push_back(seen);
    }
    QString sender = message.service();
    sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') +
                           options.value(QStringLiteral("handle_token")).toString();
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
    if (silent) return true;
    QDBusMessage signal = QDBusMessage::createTargetedSignal(message.service(), handle,
                                                             QStringLiteral("org.freedesktop.portal.Request"),
                                                             QStringLiteral("Response"));
    QVariantMap results;
    results.insert(QStringLiteral("uris"), QStringList{answer_uri()});
    signal << response.load() << results;
    connection.send(signal);
    return true;
  }
  // "Picture:*.png,*.jpg" (glob kinds checked to be 0).
  static std::string filters_text(const QVariant& value) {
    const QDBusArgument arg = value.value<QDBusArgument>();
    std::string out;
    arg.beginArray();
    while (!arg.atEnd()) {
      QString name;
      arg.beginStructure();
      arg >> name;
      out += name.toStdString() + ":";
      arg.beginArray();
      bool first = true;
      while (!arg.atEnd()) {
        uint kind = 9;
        QString pattern;
        arg.beginStructure();
        arg >> kind >> pattern;
        arg.endStructure();
        out += (first ? "" : ",") + std::to_string(kind) + "/" + pattern.toStdString();
        first = false;
      }
      arg.endArray();
      arg.endStructure();
    }
    arg.endArray();
    return out;
  }
  std::vector<std::string> seen() {
    std::lock_guard lock(mu);
    return questions;
  }
  std::mutex mu;
  std::vector<std::string> questions;
  std::atomic<uint> response{0};
  std::atomic<bool> silent{false};  // never answers
  void set_uri(const QString& value) {
    std::lock_guard lock(mu);
    uri = value;
  }
  QString answer_uri() {
    std::lock_guard lock(mu);
    return uri;
  }

 private:
  QString uri;
};

// Serves `object` under `service` at `path` from a thread of its own while it lives.
class Served {
 public:
  Served(QDBusVirtualObject& object, const QString& service, const QString& path) : path_(path) {
    thread_.start();
    object.moveToThread(&thread_);
    bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QDBusConnection::SessionBus, service));
    EXPECT_TRUE(bus_->isConnected());
    EXPECT_TRUE(bus_->registerService(service));
    EXPECT_TRUE(bus_->registerVirtualObject(path, &object));
    name_ = service;
  }
  ~Served() {
    bus_->unregisterObject(path_);
    bus_->unregisterService(name_);
    bus_.reset();
    QDBusConnection::disconnectFromBus(name_);
    thread_.quit();
    thread_.wait();
  }

 private:
  QThread thread_;
  QString path_, name_;
  std::unique_ptr<QDBusConnection> bus_;
};

template <class F>
bool wait_until(F done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

QCoreApplication& child_app() {
  static int argc = 1;
  static char name[] = "tarvik-desktop-bus-child";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

TEST(DesktopBusChild, AFileIsShownByTheFileManagerElseItsFolderOpens) {
  if (std::getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs under a private bus only";
  child_app();
  test::RecordingOpener opener;
  ScopedEnv drive("TARVIK_DRIVE", std::nullopt);
  ScopedEnv tour("TARVIK_NATIVE_TOUR", std::nullopt);

  // No file manager on the bus: the folder opens instead.
  reveal_in_explorer("/tmp/x/a b.jar");
  EXPECT_EQ(opener.wait_for(1), std::vector<std::string>{"1|/tmp/x|token=unset"});

  FakeFileManager manager;
  {
    Served served(manager, QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"));
    reveal_in_explorer("/tmp/x/a b.jar");  // gone or not, the same question
    start_explorer({"/select,/tmp/y/c#d.txt"});
    EXPECT_TRUE(wait_until([&] { return manager.seen().size() >= 2; }));
  }
  auto calls = manager.seen();
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"file:///tmp/x/a%20b.jar|", "file:///tmp/y/c%23d.txt|"}));
  EXPECT_EQ(opener.calls().size(), 1u);
  EXPECT_EQ(test::zombie_children_after_wait(), 0);
}

TEST(DesktopBusChild, TheFileChooserPortalAnswersTheDialogs) {
  if (std::getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs under a private bus only";
  child_app();
  FakeChooser chooser;
  chooser.set_uri(QStringLiteral("file:///tmp/p%20q.png"));
  auto served = std::make_unique<Served>(chooser, QStringLiteral("org.freedesktop.portal.Desktop"),
                                         QStringLiteral("/org/freedesktop/portal/desktop"));
  DesktopFileDialogs dialogs;
  auto ask = [](auto question) {
    auto promise = std::make_shared<std::promise<std::optional<fs::path>>>();
    auto future = promise->get_future();
    question([promise](std::optional<fs::path> path) { promise->set_value(std::move(path)); });
    EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    return future.valid() ? future.get() : std::nullopt;
  };
  const FileTypeFilter pictures{"Picture", {"*.png", "*.jpg", "*.jpeg", "*.webp"}};

  EXPECT_EQ(ask([&](DialogAnswer a) { dialogs.open_file("Choose a picture", pictures, std::move(a)); }),
            fs::path("/tmp/p q.png"));
  EXPECT_EQ(ask([&](DialogAnswer a) { dialogs.save_file("Export", "theme.json", std::nullopt, std::move(a)); }),
            fs::path("/tmp/p q.png"));
  chooser.response = 1;  // the user cancelled
  EXPECT_EQ(ask([&](DialogAnswer a) { dialogs.pick_folder("Pick a folder", std::move(a)); }), std::nullopt);
  chooser.response = 0;
  chooser.set_uri(QStringLiteral("https://example.org/p.png"));  // not a local file
  EXPECT_EQ(ask([&](DialogAnswer a) { dialogs.open_file("Again", std::nullopt, std::move(a)); }), std::nullopt);

  // A portal that leaves the bus without answering: the question is answered empty.
  chooser.silent = true;
  EXPECT_EQ(ask([&](DialogAnswer a) {
              dialogs.open_file("Gone", std::nullopt, std::move(a));
              EXPECT_TRUE(wait_until([&] { return chooser.seen().size() == 5; }));
              served.reset();
            }),
            std::nullopt);

  EXPECT_EQ(chooser.seen(), (std::vector<std::string>{
                                "OpenFile|Choose a picture|filters=Picture:0/*.png,0/*.jpg,0/*.jpeg,0/*.webp",
                                "SaveFile|Export|current_name=theme.json",
                                "OpenFile|Pick a folder|directory=true",
                                "OpenFile|Again",
                                "OpenFile|Gone",
                            }));
}

TEST(DesktopBus, FileManagerAndFileChooserOnAPrivateBus) {
  if (std::getenv(kChildVariable) != nullptr) GTEST_SKIP();
  if (std::system("command -v dbus-run-session >/dev/null 2>&1") != 0) GTEST_SKIP() << "dbus-daemon is not installed";
  const auto dir = fs::temp_directory_path() / ("tarvik-desktop-bus-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // A bus without service activation, so no real desktop service can start on it.
  std::ofstream(dir / "bus.conf") << "<busconfig><type>session</type><listen>unix:tmpdir=" << dir.string()
                                  << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                     "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                     "<allow own=\"*\"/></policy></busconfig>\n";
  for (const char* child : {"DesktopBusChild.AFileIsShownByTheFileManagerElseItsFolderOpens",
                            "DesktopBusChild.TheFileChooserPortalAnswersTheDialogs"})
    test::expect_child_passes(std::string("env ") + kChildVariable + "=1 dbus-run-session --config-file='" +
                                  (dir / "bus.conf").string() + "' --",
                              child, dir);
  fs::remove_all(dir);
}

TEST(FileDialogs, FileAddressesAndTheFake) {
  const std::pair<const char*, std::optional<fs::path>> uris[] = {
      {"file:///tmp/p%20q.png", fs::path("/tmp/p q.png")}, {"file://localhost/a/%C3%A4", fs::path("/a/ä")},
      {"file://other/a", std::nullopt}, {"https://example.org/a", std::nullopt},
      {"file:relative", std::nullopt}, {"file:///a%00b", std::nullopt}};
  for (const auto& [uri, path] : uris) EXPECT_EQ(path_of_file_uri(uri), path) << uri;

  FakeFileDialogs fake;
  std::vector<std::optional<fs::path>> answers;
  fake.save_file("Export", "a.json", FileTypeFilter{"Theme", {"*.json"}}, [&](auto p) { answers.push_back(p); });
  fake.pick_folder("Folder", [&](auto p) { answers.push_back(p); });
  ASSERT_EQ(fake.questions().size(), 2u);
  EXPECT_EQ(fake.questions()[0].default_name, "a.json");
  EXPECT_EQ(fake.questions()[1].kind, DialogKind::Folder);
  EXPECT_TRUE(fake.answer(fs::path("/tmp/a.json")));
  EXPECT_TRUE(fake.answer(std::nullopt));
  EXPECT_FALSE(fake.answer(fs::path("/unasked")));
  EXPECT_EQ(answers, (std::vector<std::optional<fs::path>>{fs::path("/tmp/a.json"), std::nullopt}));
}

}  // namespace
}  // namespace tarvik::app
