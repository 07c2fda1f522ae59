#pragma once
// Pieces of the tests that show a page in a real window on a virtual X server: a program
// with one window around a page, the screenshot, and the parent that runs the child test
// under xvfb-run.
#include <gtest/gtest.h>

#include <QImage>
#include <QScreen>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "look_test_support.h"
#include "tarvik/ui/qt/runtime.h"
#include "tarvik/ui/qt/window_host.h"
#include "theme/appearance.h"

namespace tarvik::app::test {

#define ONE_WINDOW_MESSAGES(X) X(0, Opened) X(1, Pressed)
TARVIK_DECLARE_MESSAGES(OneWindowMsg, ONE_WINDOW_MESSAGES);

// Opens one window of `size` at boot and remembers its id; the page comes from `view`.
class OneWindowProgram : public ui::qt::Program {
 public:
  OneWindowProgram(ui::Size size, std::string title) : size_(size), title_(std::move(title)) {}
  ui::Task boot() override {
    return ui::Task::window(
        ui::WindowOp::open(size_, true, [](ui::WindowId id) { return ui::Message(OneWindowMsg::Opened, id); }));
  }
  ui::Task update(const ui::Message& m) override {
    if (const auto* id = m.get<ui::WindowId>()) window = *id;
    return ui::Task::none();
  }
  std::string title(ui::WindowId) const override { return title_; }
  ui::Theme theme(ui::WindowId) const override { return app_theme(); }
  ui::WindowId window = 0;

 private:
  ui::Size size_;
  std::string title_;
};

inline QImage grab_window(ui::qt::WindowHost* w) {
  if (w == nullptr || w->screen() == nullptr) return {};
  return w->screen()->grabWindow(w->winId()).toImage();
}

inline bool xvfb_available() {
  return std::system("command -v xvfb-run >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") == 0;
}

// Runs `filter` of this program under xvfb-run with `variable` naming a fresh folder for
// its screenshot; the folder is removed when the child passed.
inline void expect_window_child_passes(const std::string& variable, const std::string& tag, const std::string& filter,
                                       const std::string& screen) {
  const auto dir = std::filesystem::temp_directory_path() / (tag + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  expect_child_passes(std::string("env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb TARVIK_RENDERER=software ") + variable +
                          "='" + dir.string() + "' xvfb-run -a -s '-screen 0 " + screen + "'",
                      filter, dir);
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace tarvik::app::test
