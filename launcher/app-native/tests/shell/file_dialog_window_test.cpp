// Without a file chooser portal the toolkit's own file dialog opens: shown on a virtual X
// server, answered by typing a path and pressing Enter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>
#include <cstdlib>
#include <filesystem>

#include "shell/file_dialog.h"
#include "tarvik/testing/scoped_env.h"
#include "tarvik/testing/temp_dir.h"
#include "window_test_support.h"

namespace tarvik::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kShotVariable = "TARVIK_FILE_DIALOG_SHOTS";

template <class F>
bool pump_until(F done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 10000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

QFileDialog* shown_dialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog != nullptr && dialog->isVisible()) return dialog;
  return nullptr;
}

void type_text(QWidget* target, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
  }
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
}

TEST(FileDialogWindow, TheFallbackDialogShowsItsTitleAndTakesATypedPath) {
  const char* shots = std::getenv(kShotVariable);
  if (shots == nullptr) GTEST_SKIP() << "runs on a virtual X server only";
  tarvik::testing::ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarvik-no-bus");
  static int argc = 1;
  static char name[] = "tarvik-file-dialog";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  tarvik::testing::TempDir tmp;
  const fs::path picture = tmp / "pic one.png";
  tarvik::testing::write_file(picture, "png");

  DesktopFileDialogs dialogs;
  std::optional<std::optional<fs::path>> answer;
  dialogs.open_file("Choose a background picture", FileTypeFilter{"Picture", {"*.png", "*.jpg", "*.jpeg", "*.webp"}},
                    [&](std::optional<fs::path> path) { answer = std::move(path); });
  ASSERT_TRUE(pump_until([] { return shown_dialog() != nullptr; }));
  QFileDialog* dialog = shown_dialog();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose a background picture"));
  EXPECT_FALSE(answer.has_value());  // nothing waited for the user
  ASSERT_TRUE(pump_until([&] { return dialog->windowHandle() != nullptr && dialog->windowHandle()->isExposed(); }));
  QCoreApplication::processEvents();

  const QImage shot = dialog->screen()->grabWindow(0).toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(QString::fromStdString((fs::path(shots) / "file-dialog.png").string())));
  const QRect area = dialog->frameGeometry().intersected(shot.rect());
  ASSERT_FALSE(area.isEmpty());
  const QRgb first = shot.pixel(area.center());
  bool varied = false;
  for (int y = area.top(); y < area.bottom() && !varied; y += 7)
    for (int x = area.left(); x < area.right() && !varied; x += 7) varied = shot.pixel(x, y) != first;
  EXPECT_TRUE(varied) << "the screenshot shows no dialog";

  QWidget* field = QApplication::focusWidget();
  if (qobject_cast<QLineEdit*>(field) == nullptr) field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(field, nullptr);
  type_text(field, QString::fromStdString(picture.string()));
  ASSERT_TRUE(pump_until([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, picture);
}

TEST(FileDialogWindow, RunsOnAVirtualXServer) {
  if (std::getenv(kShotVariable) != nullptr) GTEST_SKIP();
  if (!test::xvfb_available()) GTEST_SKIP() << "Xvfb is not installed";
  test::expect_window_child_passes(kShotVariable, "tarvik-file-dialog",
                                   "FileDialogWindow.TheFallbackDialogShowsItsTitleAndTakesATypedPath", "1024x768x24");
}

}  // namespace
}  // namespace tarvik::app
