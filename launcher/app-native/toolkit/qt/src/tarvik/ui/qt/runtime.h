#pragma once
// The program loop on Qt: windows, events, redraw scheduling, tasks, subscriptions.
#include <QObject>
#include <QTimer>
#include <map>
#include <memory>
#include <string>

#include "tarvik/clock.h"
#include "tarvik/ui/subscription.h"
#include "tarvik/ui/task.h"
#include "tarvik/ui/theme.h"
#include "tarvik/ui/widget.h"

namespace tarvik::ui::qt {

class QtTextSystem;
class WindowHost;

// An application: its state lives in the object. The runtime calls, in this order:
// `boot` once; for every queued message `update`, then `subscription` once per
// batch; and for every window `title`, `scale_factor`, `theme`, then `view`.
class Program {
 public:
  virtual ~Program() = default;
  virtual Task boot() = 0;
  virtual Task update(const Message& message) = 0;
  virtual std::string title(WindowId window) const = 0;
  virtual float scale_factor(WindowId /*window*/) const { return 1.f; }
  virtual Theme theme(WindowId /*window*/) const { return Theme::dark_theme(); }
  virtual Element view(WindowId window) = 0;
  virtual Subscription subscription() const { return Subscription::none(); }
};

// The system clipboard.
class SystemClipboard final : public Clipboard {
 public:
  std::optional<std::string> read() override;
  void write(std::string text) override;
};

class Runtime final : public QObject, public TaskHost {
 public:
  // Needs a QGuiApplication.
  explicit Runtime(Program& program, Clock& clock = default_clock());
  ~Runtime() override;

  // Boots the program and runs the event loop until the last window has closed.
  int run();
  // Boots without entering the event loop (for tests driving the loop themselves).
  void start();

  // Called by window hosts.
  void on_event(WindowId window, const Event& event);
  void on_frame(WindowId window);
  void on_closed(WindowId window);

  // The ids of the open windows, and one window's host (for tests and tools).
  std::vector<WindowId> windows() const;
  WindowHost* host(WindowId window);
  // Renders a window's current frame, as the capture operation does.
  Screenshot capture(WindowId window);

  // TaskHost
  std::optional<Message> run_widget_operation(WindowId window, const OperationFactory& make,
                                              const std::function<std::optional<Message>(std::any)>& output) override;
  std::optional<Message> run_window_operation(const WindowOp& op) override;
  void write_clipboard(const std::string& text) override;
  void wake() override;

 private:
  void process(std::vector<Message> messages);
  void refresh_views();
  void pump();
  void arm_timer();

  Program& program_;
  Clock& clock_;
  std::unique_ptr<QtTextSystem> text_;
  std::unique_ptr<TaskRunner> runner_;
  std::unique_ptr<SubscriptionTracker> subscriptions_;
  std::map<WindowId, std::unique_ptr<WindowHost>> windows_;
  WindowId next_id_ = 1;
  SystemClipboard clipboard_;
  QTimer deadline_;
  bool processing_ = false;
  bool booted_ = false;
};

}  // namespace tarvik::ui::qt
