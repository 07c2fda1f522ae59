// tarvik-signin: shows the identity platform's sign-in page for one authorization address and
// prints the redirect that carries its answer as one "callback <address>" line.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>
#include <QCloseEvent>
#include <cstdio>
#include <memory>
#include <string>

#include "tarvik/signin/sign_in_window_rules.h"

namespace {

using namespace tarvik;
using namespace tarvik::signin;

Locked<SignInWindowState>* g_state = nullptr;
std::filesystem::path g_data_folder;

[[noreturn]] void end_process(int code) {
  std::fflush(stdout);
  remove_data_folder(g_data_folder);
  std::_Exit(code);
}

// Lets the web view go only where the rules allow; new windows are never opened.
class SignInPage final : public QWebEnginePage {
 public:
  SignInPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    const QByteArray encoded = url.toEncoded();
    return signin_navigation_handler(*g_state, std::string_view(encoded.constData(), encoded.size()),
                                     [](std::string address) {
                                       // To the event loop; the redirect is printed there.
                                       QMetaObject::invokeMethod(
                                           qApp,
                                           [address = std::move(address)] {
                                             const std::string line = callback_line(address);
                                             std::fwrite(line.data(), 1, line.size(), stdout);
                                             end_process(kExitCaptured);
                                           },
                                           Qt::QueuedConnection);
                                     });
  }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
};

class SignInWindow final : public QWidget {
 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    end_process(close_request_exit_code(*g_state));
  }
};

// The work area of the window's screen in physical pixels and its scale.
std::optional<WorkArea> monitor_work_area(const QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) return std::nullopt;
  const QRect area = screen->availableGeometry();
  const double ratio = screen->devicePixelRatio();
  WorkArea w;
  w.x = static_cast<int>(area.x() * ratio);
  w.y = static_cast<int>(area.y() * ratio);
  w.width = static_cast<int>(area.width() * ratio);
  w.height = static_cast<int>(area.height() * ratio);
  w.scale = ratio > 0 ? ratio : 1.0;
  return w;
}

void fit_and_centre(QWidget& window) {
  auto area = monitor_work_area(window);
  if (!area) return;
  const double scale = area->scale;
  const QRect frame = window.frameGeometry();
  const QRect inner = window.geometry();
  const int deco_w = static_cast<int>((frame.width() - inner.width()) * scale);
  const int deco_h = static_cast<int>((frame.height() - inner.height()) * scale);
  const WindowFit fit = fit_window(*area, deco_w, deco_h);
  window.setMinimumSize(fit.min_width, fit.min_height);
  window.resize(fit.width, fit.height);
  const QRect outer = window.frameGeometry();
  auto [x, y] = centre_window(*area, static_cast<int>(outer.width() * scale), static_cast<int>(outer.height() * scale));
  window.move(static_cast<int>(x / scale), static_cast<int>(y / scale));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string address = argc > 1 ? std::string(argv[1]) : std::string();
  if (!authorization_address_accepted(address)) return kExitRefused;

  static Locked<SignInWindowState> state(SignInWindowState{address, false, false});
  g_state = &state;

  // The program writes nothing but its result line; the toolkit's own notes are dropped.
  // A fatal one (no display, no web engine) ends the program as a window that cannot be made.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
    if (type == QtFatalMsg) std::_Exit(kExitNoWindow);
  });

  // Only the program's name reaches Qt: the address is no option of its.
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication app(qt_argc, qt_argv);
  if (!QGuiApplication::primaryScreen()) return kExitNoWindow;

  auto folder = make_data_folder(QDir::tempPath().toStdString(), static_cast<long>(::getpid()));
  if (!folder) return kExitNoWindow;
  g_data_folder = *folder;

  SignInWindow window;
  window.setWindowTitle("Sign in to Microsoft");
  window.resize(500, 680);
  window.setMinimumSize(420, 560);

  auto* profile = new QWebEngineProfile(QStringLiteral("tarvik-signin"), &window);
  const QString base = QString::fromStdString(g_data_folder.string());
  profile->setPersistentStoragePath(base + "/storage");
  profile->setCachePath(base + "/cache");
  profile->setDownloadPath(base + "/downloads");
  auto* view = new QWebEngineView(&window);
  auto* page = new SignInPage(profile, view);
  view->setPage(page);
  QObject::connect(page, &QWebEnginePage::renderProcessTerminated, [](QWebEnginePage::RenderProcessTerminationStatus s, int) {
    if (s != QWebEnginePage::NormalTerminationStatus) std::_Exit(kExitNoWindow);
  });
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);

  window.show();
  fit_and_centre(window);
  page->load(QUrl::fromEncoded(QByteArray::fromStdString(address)));

  app.exec();
  end_process(kExitClosed);
}
