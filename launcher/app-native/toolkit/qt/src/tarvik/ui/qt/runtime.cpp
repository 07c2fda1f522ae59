#include "tarvik/ui/qt/runtime.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMetaObject>
#include <cstdio>

#include "tarvik/ui/qt/text_system.h"
#include "tarvik/ui/qt/window_host.h"

namespace tarvik::ui::qt {

Runtime::Runtime(Program& program, Clock& clock) : program_(program), clock_(clock) {
  ensure_gui_application();
  text_ = std::make_unique<QtTextSystem>();
  runner_ = std::make_unique<TaskRunner>(clock_, *this);
  subscriptions_ = std::make_unique<SubscriptionTracker>(clock_, [this] { wake(); });
  // Accessibility: an active client and queued client requests both ask for a redraw.
  install_accessibility([] { request_redraw_of_all_windows(); });
  a11y::requests().set_waker(
      [] { QMetaObject::invokeMethod(qApp, [] { request_redraw_of_all_windows(); }, Qt::QueuedConnection); });
  deadline_.setSingleShot(true);
  connect(&deadline_, &QTimer::timeout, this, [this] { pump(); });
}

Runtime::~Runtime() {
  deadline_.stop();
  // Stop the sources and jobs before the windows and the program go away.
  subscriptions_.reset();
  runner_.reset();
  windows_.clear();
}

void Runtime::start() {
  if (booted_) return;
  booted_ = true;
  runner_->spawn(program_.boot());
  subscriptions_->update(program_.subscription());
  pump();
}

int Runtime::run() {
  start();
  if (windows_.empty()) return 0;
  return QGuiApplication::exec();
}

std::vector<WindowId> Runtime::windows() const {
  std::vector<WindowId> out;
  for (const auto& [id, w] : windows_) out.push_back(id);
  return out;
}

WindowHost* Runtime::host(WindowId window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second.get();
}

Screenshot Runtime::capture(WindowId window) {
  WindowHost* w = host(window);
  return w != nullptr ? w->capture() : Screenshot{};
}

void Runtime::wake() {
  // From any thread: handle the results on the user-interface thread.
  QMetaObject::invokeMethod(this, [this] { pump(); }, Qt::QueuedConnection);
}

void Runtime::pump() {
  std::vector<Message> messages = runner_->drain();
  for (auto& m : subscriptions_->poll()) messages.push_back(std::move(m));
  if (!messages.empty()) process(std::move(messages));
  arm_timer();
}

void Runtime::arm_timer() {
  std::optional<Instant> next = runner_->next_deadline();
  if (auto s = subscriptions_->next_deadline(); s && (!next || *s < *next)) next = s;
  if (!next) {
    deadline_.stop();
    return;
  }
  auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*next - clock_.monotonic_now()).count() + 1;
  deadline_.start(static_cast<int>(std::clamp<long long>(wait, 0, 24LL * 3600 * 1000)));
}

void Runtime::process(std::vector<Message> messages) {
  // Messages published while handling these (tasks that finish at once) join the queue.
  if (processing_) {
    for (auto& m : messages) runner_->spawn(Task::done(std::move(m)));
    return;
  }
  processing_ = true;
  for (int round = 0; !messages.empty() && round < 100; ++round) {
    for (const auto& m : messages) runner_->spawn(program_.update(m));
    subscriptions_->update(program_.subscription());
    messages = runner_->drain();
    for (auto& m : subscriptions_->poll()) messages.push_back(std::move(m));
  }
  processing_ = false;
  refresh_views();
  if (!messages.empty()) wake();  // a program that keeps producing messages yields to the event loop
}

void Runtime::refresh_views() {
  for (auto& [id, w] : windows_) {
    std::string title = program_.title(id);
    float scale = program_.scale_factor(id);
    Theme theme = program_.theme(id);
    w->set_view(program_.view(id), scale, theme, title);
    w->request_redraw(RedrawRequest::next_frame(), clock_);
  }
  if (windows_.empty() && booted_) QGuiApplication::quit();
}

std::optional<std::string> SystemClipboard::read() {
  auto* cb = QGuiApplication::clipboard();
  if (cb == nullptr) return std::nullopt;
  return cb->text().toStdString();
}

void SystemClipboard::write(std::string text) {
  if (auto* cb = QGuiApplication::clipboard()) cb->setText(QString::fromStdString(text));
}

void Runtime::on_event(WindowId window, const Event& event) {
  WindowHost* w = host(window);
  if (w == nullptr) return;
  auto result = w->ui().update(std::span<const Event>(&event, 1), w->cursor(), w->renderer(), clipboard_);
  const EventStatus status = result.statuses.empty() ? EventStatus::Ignored : result.statuses.front();
  std::vector<Message> messages = std::move(result.messages);
  auto heard = subscriptions_->event(event, status, window);
  // A close request closes the window unless the program listens for it.
  if (event.is<window::CloseRequested>() && heard.empty()) {
    run_window_operation(WindowOp::close(window));
    return;
  }
  for (auto& m : heard) messages.push_back(std::move(m));
  w->request_redraw(result.redraw, clock_);
  if (!messages.empty()) process(std::move(messages));
  if (WindowHost* still = host(window)) still->apply_interaction();
  arm_timer();
}

void Runtime::on_frame(WindowId window) {
  WindowHost* w = host(window);
  if (w == nullptr) return;
  const Instant now = clock_.monotonic_now();
  const Event redraw = make_event(window::RedrawRequested{now});
  auto result = w->ui().update(std::span<const Event>(&redraw, 1), w->cursor(), w->renderer(), clipboard_);
  std::vector<Message> messages = std::move(result.messages);
  for (auto& m : subscriptions_->frame(now)) messages.push_back(std::move(m));
  if (!messages.empty()) process(std::move(messages));
  w = host(window);
  if (w == nullptr) return;
  w->draw_frame();
  w->request_redraw(result.redraw, clock_);
  if (subscriptions_->wants_frames()) w->request_redraw(RedrawRequest::next_frame(), clock_);
  arm_timer();
}

void Runtime::on_closed(WindowId window) { windows_.erase(window); }

std::optional<Message> Runtime::run_widget_operation(WindowId window, const OperationFactory& make,
                                                     const std::function<std::optional<Message>(std::any)>& output) {
  std::optional<Message> result;
  for (auto& [id, w] : windows_) {
    if (window != 0 && id != window) continue;
    auto value = w->ui().run_operation(make(), w->renderer());
    if (value && output) result = output(std::move(*value));
    w->request_redraw(RedrawRequest::next_frame(), clock_);
  }
  return result;
}

std::optional<Message> Runtime::run_window_operation(const WindowOp& op) {
  if (op.kind == WindowOp::Kind::Open) {
    WindowId id = next_id_++;
    auto w = std::make_unique<WindowHost>(*this, id, *text_, op);
    WindowHost* raw = w.get();
    windows_.emplace(id, std::move(w));
    std::string title = program_.title(id);
    float scale = program_.scale_factor(id);
    Theme theme = program_.theme(id);
    raw->set_view(program_.view(id), scale, theme, title);
    raw->show();
    if (op.on_open) return op.on_open(id);
    return std::nullopt;
  }
  WindowHost* w = host(op.window);
  if (w == nullptr) return std::nullopt;
  switch (op.kind) {
    case WindowOp::Kind::Move:
      w->setPosition(static_cast<int>(op.position.x), static_cast<int>(op.position.y));
      break;
    case WindowOp::Kind::Resize:
      if (op.size.width > 0 && op.size.height > 0) {
        w->resize(static_cast<int>(op.size.width), static_cast<int>(op.size.height));
      }
      break;
    case WindowOp::Kind::MinSize:
      w->setMinimumSize(QSize(static_cast<int>(op.size.width), static_cast<int>(op.size.height)));
      break;
    case WindowOp::Kind::Minimize: op.flag ? w->showMinimized() : w->showNormal(); break;
    case WindowOp::Kind::Maximize: op.flag ? w->showMaximized() : w->showNormal(); break;
    case WindowOp::Kind::ToggleMaximize:
      w->windowStates().testFlag(Qt::WindowMaximized) ? w->showNormal() : w->showMaximized();
      break;
    case WindowOp::Kind::Focus: w->requestActivate(); break;
    case WindowOp::Kind::Close: {
      w->hide();
      auto it = windows_.find(op.window);
      // Deleted on the next turn of the loop: this call may come from its own event.
      if (it != windows_.end()) {
        it->second.release()->deleteLater();
        windows_.erase(it);
      }
      if (windows_.empty()) QMetaObject::invokeMethod(QGuiApplication::instance(), &QGuiApplication::quit, Qt::QueuedConnection);
      break;
    }
    case WindowOp::Kind::SetLevel:
      w->setFlag(Qt::WindowStaysOnTopHint, op.level == WindowLevel::AlwaysOnTop);
      w->setFlag(Qt::WindowStaysOnBottomHint, op.level == WindowLevel::AlwaysOnBottom);
      break;
    case WindowOp::Kind::Drag: w->startSystemMove(); break;
    case WindowOp::Kind::DragResize: {
      Qt::Edges edges;
      switch (op.edge) {
        case ResizeEdge::Left: edges = Qt::LeftEdge; break;
        case ResizeEdge::Right: edges = Qt::RightEdge; break;
        case ResizeEdge::Top: edges = Qt::TopEdge; break;
        case ResizeEdge::Bottom: edges = Qt::BottomEdge; break;
        case ResizeEdge::TopLeft: edges = Qt::TopEdge | Qt::LeftEdge; break;
        case ResizeEdge::TopRight: edges = Qt::TopEdge | Qt::RightEdge; break;
        case ResizeEdge::BottomLeft: edges = Qt::BottomEdge | Qt::LeftEdge; break;
        case ResizeEdge::BottomRight: edges = Qt::BottomEdge | Qt::RightEdge; break;
      }
      w->startSystemResize(edges);
      break;
    }
    case WindowOp::Kind::Capture:
      if (op.on_capture) return op.on_capture(w->capture());
      break;
    case WindowOp::Kind::Open: break;
  }
  return std::nullopt;
}

void Runtime::write_clipboard(const std::string& text) { clipboard_.write(text); }

}  // namespace tarvik::ui::qt
