#pragma once
// The launcher on the toolkit's runtime: the per-window calls (title, scale, theme, content)
// around the application record, its update cycle and the executor of its tasks.
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "bridge/bridge.h"
#include "jobs/executor.h"
#include "tarvik/ui/accessibility.h"
#include "tarvik/ui/qt/runtime.h"

namespace tarvik::app {

inline constexpr ui::Size kMainWindowSize{1280, 800};

struct LauncherOptions {
  std::vector<std::string> args;  // the command line without the program
  Clock* clock = nullptr;         // the process-wide clock when not set
  Bridge* bridge = nullptr;       // the process's bridge when not set
  std::filesystem::path user_data;  // the flavour's user-data folder when empty
};

class LauncherProgram final : public ui::qt::Program {
 public:
  explicit LauncherProgram(LauncherOptions options = {});
  ~LauncherProgram() override;

  // The runtime that shows the windows; set before it starts.
  void attach(ui::qt::Runtime& runtime);

  ui::Task boot() override;
  ui::Task update(const ui::Message& message) override;
  std::string title(ui::WindowId window) const override;
  float scale_factor(ui::WindowId window) const override;
  ui::Theme theme(ui::WindowId window) const override;
  ui::Element view(ui::WindowId window) override;
  ui::Subscription subscription() const override;

  ui::WindowId main_window() const { return app_.main_window; }
  const App& app() const { return app_; }
  // How many times a window's view was built (each one is drawn).
  std::uint64_t views_built() const { return views_built_; }

  struct Doorbell;

 private:
  class ExecutorHost;
  ui::Task handle(const ui::Message& message);
  // Hands the task to the executor, then handles whatever is ready at once.
  void carry_out(const AppTask& task);
  void handle_ready();
  ui::Element window_content(ui::WindowId window);

  LauncherOptions options_;
  Clock& clock_;
  Bridge& bridge_;
  App app_;
  ui::qt::Runtime* runtime_ = nullptr;
  std::shared_ptr<Doorbell> doorbell_;
  std::unique_ptr<ExecutorHost> host_;
  JobTable jobs_;
  std::unique_ptr<AppExecutor> executor_;
  std::uint64_t views_built_ = 0;
  std::map<ui::WindowId, std::unique_ptr<ui::A11yTreeBuilder>> accessibility_;
};

}  // namespace tarvik::app
