#pragma once
// Tasks: what an update hands back to the runtime, as plain values that tests can
// look into; and the runner that carries them out.
#include <any>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tarvik/clock.h"
#include "tarvik/ui/event.h"
#include "tarvik/ui/message.h"
#include "tarvik/ui/operation.h"

namespace tarvik::ui {

// A captured window: straight RGBA pixels, row after row.
struct Screenshot {
  int width = 0;
  int height = 0;
  float scale = 1;
  std::vector<std::uint8_t> rgba;
};

enum class WindowLevel : std::uint8_t { Normal, AlwaysOnTop, AlwaysOnBottom };
enum class ResizeEdge : std::uint8_t { Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

struct WindowOp {
  enum class Kind : std::uint8_t {
    Move,            // to `position`
    Resize,          // to `size`
    Minimize,        // `flag`: minimise or restore
    Maximize,        // `flag`: maximise or restore
    ToggleMaximize,
    Focus,
    Close,
    SetLevel,        // `level`
    Drag,            // let the system move the window with the pointer
    DragResize,      // let the system resize it from `edge`
    Capture,         // `on_capture` receives the pixels
    Open,            // a new window of `size` (at `position` when set), `decorations`, `level`
    MinSize,         // the smallest size the user may give it: `size`
  };
  Kind kind = Kind::Focus;
  WindowId window = 0;
  Point position;
  Size size;
  bool flag = true;
  WindowLevel level = WindowLevel::Normal;
  ResizeEdge edge = ResizeEdge::BottomRight;
  std::function<Message(Screenshot)> on_capture;
  bool decorations = true;
  bool has_position = false;
  std::string title;
  std::function<Message(WindowId)> on_open;  // told the new window's id

  static WindowOp of(Kind k, WindowId w) {
    WindowOp op;
    op.kind = k;
    op.window = w;
    return op;
  }
  static WindowOp move_to(WindowId w, Point p) { auto op = of(Kind::Move, w); op.position = p; return op; }
  static WindowOp resize(WindowId w, Size s) { auto op = of(Kind::Resize, w); op.size = s; return op; }
  static WindowOp min_size(WindowId w, Size s) { auto op = of(Kind::MinSize, w); op.size = s; return op; }
  static WindowOp minimize(WindowId w, bool on = true) { auto op = of(Kind::Minimize, w); op.flag = on; return op; }
  static WindowOp maximize(WindowId w, bool on = true) { auto op = of(Kind::Maximize, w); op.flag = on; return op; }
  static WindowOp toggle_maximize(WindowId w) { return of(Kind::ToggleMaximize, w); }
  static WindowOp focus(WindowId w) { return of(Kind::Focus, w); }
  static WindowOp close(WindowId w) { return of(Kind::Close, w); }
  static WindowOp set_level(WindowId w, WindowLevel l) { auto op = of(Kind::SetLevel, w); op.level = l; return op; }
  static WindowOp drag(WindowId w) { return of(Kind::Drag, w); }
  static WindowOp drag_resize(WindowId w, ResizeEdge e) { auto op = of(Kind::DragResize, w); op.edge = e; return op; }
  // Window ids are handed out by the runtime; `on_open` learns the new one.
  static WindowOp open(Size size, bool decorations = true, std::function<Message(WindowId)> on_open = {}) {
    auto op = of(Kind::Open, 0);
    op.size = size;
    op.decorations = decorations;
    op.on_open = std::move(on_open);
    return op;
  }
  static WindowOp capture(WindowId w, std::function<Message(Screenshot)> f) {
    auto op = of(Kind::Capture, w);
    op.on_capture = std::move(f);
    return op;
  }
};

using OperationFactory = std::function<std::unique_ptr<Operation>()>;

class Task {
 public:
  enum class Kind : std::uint8_t { None, Message, Blocking, Delayed, Widget, Window, Clipboard, Batch, Chain };

  Task() = default;  // none
  static Task none() { return {}; }
  // A message handed to the update at once.
  static Task done(Message m);
  // A job run on the blocking pool; its result becomes a message.
  static Task perform(std::function<Message()> job);
  // A message handed over once `delay` has passed, never earlier.
  static Task delayed(std::chrono::nanoseconds delay, Message m);
  // An operation run over the widget tree of `window` (0: every window). The value
  // the operation yields, if any, becomes a message through `output`.
  static Task widget(OperationFactory make, WindowId window = 0,
                     std::function<std::optional<Message>(std::any)> output = {});
  static Task window(WindowOp op);
  static Task write_clipboard(std::string text);
  // Tasks that run side by side.
  static Task batch(std::vector<Task> tasks);
  // Tasks that run one after the other: each starts when the previous has finished.
  static Task chain(std::vector<Task> tasks);

  // The same task with every message it yields passed through `f`.
  Task map(const std::function<Message(Message)>& f) const;

  Kind kind() const { return data_ ? data_->kind : Kind::None; }
  bool is_none() const { return kind() == Kind::None; }
  const Message* message() const { return data_ ? &data_->message : nullptr; }
  std::chrono::nanoseconds delay() const { return data_ ? data_->delay : std::chrono::nanoseconds{}; }
  const std::vector<Task>& children() const;
  const WindowOp* window_op() const { return data_ && data_->kind == Kind::Window ? &data_->window_op : nullptr; }
  const std::string* clipboard_text() const {
    return data_ && data_->kind == Kind::Clipboard ? &data_->text : nullptr;
  }
  const std::function<Message()>* job() const { return data_ ? &data_->job : nullptr; }
  const OperationFactory* operation() const { return data_ ? &data_->make_operation : nullptr; }
  const std::function<std::optional<Message>(std::any)>* operation_output() const {
    return data_ ? &data_->output : nullptr;
  }
  WindowId target_window() const { return data_ ? data_->window : 0; }

 private:
  struct Data {
    Kind kind = Kind::None;
    Message message;
    std::chrono::nanoseconds delay{};
    std::function<Message()> job;
    OperationFactory make_operation;
    std::function<std::optional<Message>(std::any)> output;
    WindowId window = 0;
    WindowOp window_op;
    std::string text;
    std::vector<Task> children;
  };
  explicit Task(std::shared_ptr<const Data> d) : data_(std::move(d)) {}
  std::shared_ptr<const Data> data_;
};

// What the runner needs from the program loop.
class TaskHost {
 public:
  virtual ~TaskHost() = default;
  // Runs an operation over a window's widgets; returns the message it yields, if any.
  virtual std::optional<Message> run_widget_operation(WindowId window, const OperationFactory& make,
                                                      const std::function<std::optional<Message>(std::any)>& output) = 0;
  virtual std::optional<Message> run_window_operation(const WindowOp& op) = 0;
  virtual void write_clipboard(const std::string& text) = 0;
  // Called from any thread when results are waiting for `TaskRunner::drain`.
  virtual void wake() = 0;
};

// Carries out tasks. Everything but the blocking jobs happens on the thread that
// calls `spawn` and `drain` (the user-interface thread).
class TaskRunner {
 public:
  TaskRunner(Clock& clock, TaskHost& host, unsigned threads = 4);
  ~TaskRunner();
  TaskRunner(const TaskRunner&) = delete;
  TaskRunner& operator=(const TaskRunner&) = delete;

  void spawn(const Task& task);
  // The messages that are ready now: immediate ones, finished jobs, due delays.
  std::vector<Message> drain();
  // When the next delayed message falls due.
  std::optional<Instant> next_deadline() const;
  // Waits until no blocking job runs or waits (for tests and shutdown).
  void wait_for_jobs();
  std::size_t pending_delays() const { return timers_.size(); }

 private:
  using Done = std::function<void()>;
  struct Timer {
    Instant due;
    Message message;
    Done done;
  };
  struct Finished {
    std::optional<Message> message;
    Done done;
  };
  void start(const Task& task, Done done);
  void worker();

  Clock& clock_;
  TaskHost& host_;
  std::vector<Message> ready_;
  std::vector<Timer> timers_;
  std::vector<Done> completions_;

  std::mutex mu_;
  std::condition_variable cv_;
  std::condition_variable idle_cv_;
  std::deque<std::function<void()>> jobs_;
  std::vector<Finished> finished_;
  std::size_t busy_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tarvik::ui
