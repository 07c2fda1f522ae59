#include "tarvik/ui/task.h"

#include <algorithm>
#include <cstdio>

namespace tarvik::ui {

namespace {
const std::vector<Task>& no_tasks() {
  static const std::vector<Task> empty;
  return empty;
}
}  // namespace

Task Task::done(Message m) {
  auto d = std::make_shared<Data>();
  d->kind = Kind::Message;
  d->message = std::move(m);
  return Task(std::move(d));
}

Task Task::perform(std::function<Message()> job) {
  auto d = std::make_shared<Data>();
  d->kind = Kind::Blocking;
  d->job = std::move(job);
  return Task(std::move(d));
}

Task Task::delayed(std::chrono::nanoseconds delay, Message m) {
  auto d = std::make_shared<Data>();
  d->kind = Kind::Delayed;
  d->delay = std::max(delay, std::chrono::nanoseconds{0});
  d->message = std::move(m);
  return Task(std::move(d));
}

Task Task::widget(OperationFactory make, WindowId window, std::function<std::optional<Message>(std::any)> output) {
  auto d = std::make_shared<Data>();
  d->kind = Kind::Widget;
  d->make_operation = std::move(make);
  d->window = window;
  d->output = std::move(output);
  return Task(std::move(d));
}

Task Task::window(WindowOp op) {
  auto d = std::make_shared<Data>();
  d->kind = Kind::Window;
  d->window = op.window;
  d->window_op = std::move(op);
  return Task(std::move(d));
}

Task Task::write_clipboard(std::string text) {
  auto d = std::make_shared<Data>();
  d->kind = Kind::Clipboard;
  d->text = std::move(text);
  return Task(std::move(d));
}

Task Task::batch(std::vector<Task> tasks) {
  std::erase_if(tasks, [](const Task& t) { return t.is_none(); });
  if (tasks.empty()) return none();
  if (tasks.size() == 1) return tasks.front();
  auto d = std::make_shared<Data>();
  d->kind = Kind::Batch;
  d->children = std::move(tasks);
  return Task(std::move(d));
}

Task Task::chain(std::vector<Task> tasks) {
  std::erase_if(tasks, [](const Task& t) { return t.is_none(); });
  if (tasks.empty()) return none();
  if (tasks.size() == 1) return tasks.front();
  auto d = std::make_shared<Data>();
  d->kind = Kind::Chain;
  d->children = std::move(tasks);
  return Task(std::move(d));
}

const std::vector<Task>& Task::children() const { return data_ ? data_->children : no_tasks(); }

Task Task::map(const std::function<Message(Message)>& f) const {
  if (!data_) return {};
  auto d = std::make_shared<Data>(*data_);
  switch (d->kind) {
    case Kind::Message:
    case Kind::Delayed: d->message = f(d->message); break;
    case Kind::Blocking: d->job = [job = d->job, f] { return f(job()); }; break;
    case Kind::Widget:
      if (d->output) {
        d->output = [out = d->output, f](std::any v) -> std::optional<Message> {
          auto m = out(std::move(v));
          if (m) return f(std::move(*m));
          return std::nullopt;
        };
      }
      break;
    case Kind::Window:
      if (d->window_op.on_capture) {
        d->window_op.on_capture = [cap = d->window_op.on_capture, f](Screenshot s) { return f(cap(std::move(s))); };
      }
      if (d->window_op.on_open) {
        d->window_op.on_open = [open = d->window_op.on_open, f](WindowId id) { return f(open(id)); };
      }
      break;
    case Kind::Batch:
    case Kind::Chain:
      for (auto& c : d->children) c = c.map(f);
      break;
    case Kind::None:
    case Kind::Clipboard: break;
  }
  return Task(std::move(d));
}

// ---- TaskRunner

TaskRunner::TaskRunner(Clock& clock, TaskHost& host, unsigned threads) : clock_(clock), host_(host) {
  threads = std::max(1u, threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { worker(); });
}

TaskRunner::~TaskRunner() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
    jobs_.clear();
  }
  cv_.notify_all();
  for (auto& t : threads_) t.join();
}

void TaskRunner::worker() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mu_);
      cv_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      ++busy_;
    }
    job();
    {
      std::lock_guard lock(mu_);
      --busy_;
    }
    idle_cv_.notify_all();
    host_.wake();
  }
}

void TaskRunner::spawn(const Task& task) {
  start(task, [] {});
}

void TaskRunner::start(const Task& task, Done done) {
  switch (task.kind()) {
    case Task::Kind::None: completions_.push_back(std::move(done)); return;
    case Task::Kind::Message:
      ready_.push_back(*task.message());
      completions_.push_back(std::move(done));
      return;
    case Task::Kind::Blocking: {
      auto job = *task.job();
      std::lock_guard lock(mu_);
      jobs_.push_back([this, job = std::move(job), done = std::move(done)]() mutable {
        Finished f;
        f.done = std::move(done);
        // A failing job must not take the program down; it yields nothing.
        try {
          f.message = job();
        } catch (const std::exception& e) {
          std::fprintf(stderr, "tarvik: background job failed: %s\n", e.what());
        } catch (...) {
          std::fprintf(stderr, "tarvik: background job failed\n");
        }
        std::lock_guard inner(mu_);
        finished_.push_back(std::move(f));
      });
      cv_.notify_one();
      return;
    }
    case Task::Kind::Delayed:
      timers_.push_back(Timer{clock_.monotonic_now() + task.delay(), *task.message(), std::move(done)});
      host_.wake();
      return;
    case Task::Kind::Widget: {
      auto m = host_.run_widget_operation(task.target_window(), *task.operation(), *task.operation_output());
      if (m) ready_.push_back(std::move(*m));
      completions_.push_back(std::move(done));
      return;
    }
    case Task::Kind::Window: {
      auto m = host_.run_window_operation(*task.window_op());
      if (m) ready_.push_back(std::move(*m));
      completions_.push_back(std::move(done));
      return;
    }
    case Task::Kind::Clipboard:
      host_.write_clipboard(*task.clipboard_text());
      completions_.push_back(std::move(done));
      return;
    case Task::Kind::Batch: {
      auto left = std::make_shared<std::size_t>(task.children().size());
      auto shared_done = std::make_shared<Done>(std::move(done));
      for (const auto& child : task.children()) {
        start(child, [left, shared_done] {
          if (--*left == 0) (*shared_done)();
        });
      }
      return;
    }
    case Task::Kind::Chain: {
      // Start the first; its completion starts the rest.
      const auto& kids = task.children();
      std::vector<Task> rest(kids.begin() + 1, kids.end());
      Task tail = rest.size() == 1 ? rest.front() : Task::chain(std::move(rest));
      start(kids.front(), [this, tail, done = std::move(done)]() mutable { start(tail, std::move(done)); });
      return;
    }
  }
}

std::vector<Message> TaskRunner::drain() {
  // Completions may start further tasks (chains), which may complete at once.
  for (int guard = 0; guard < 1000; ++guard) {
    std::vector<Finished> finished;
    {
      std::lock_guard lock(mu_);
      finished.swap(finished_);
    }
    for (auto& f : finished) {
      if (f.message) ready_.push_back(std::move(*f.message));
      completions_.push_back(std::move(f.done));
    }
    const Instant now = clock_.monotonic_now();
    // Due timers in the order they fall due.
    std::stable_sort(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
    std::size_t due = 0;
    while (due < timers_.size() && timers_[due].due <= now) {
      ready_.push_back(timers_[due].message);
      completions_.push_back(std::move(timers_[due].done));
      ++due;
    }
    timers_.erase(timers_.begin(), timers_.begin() + static_cast<std::ptrdiff_t>(due));
    if (completions_.empty()) break;
    std::vector<Done> run;
    run.swap(completions_);
    for (auto& d : run) d();
  }
  std::vector<Message> out;
  out.swap(ready_);
  return out;
}

std::optional<Instant> TaskRunner::next_deadline() const {
  std::optional<Instant> next;
  for (const auto& t : timers_) {
    if (!next || t.due < *next) next = t.due;
  }
  return next;
}

void TaskRunner::wait_for_jobs() {
  std::unique_lock lock(mu_);
  idle_cv_.wait(lock, [&] { return jobs_.empty() && busy_ == 0; });
}

}  // namespace tarvik::ui
