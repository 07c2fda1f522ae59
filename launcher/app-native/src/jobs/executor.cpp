#include "jobs/executor.h"

#include <algorithm>

namespace tarvik::app {

namespace {

#define TARVIK_EXECUTOR_MESSAGES(X) X(0, Continue)
TARVIK_DECLARE_MESSAGES(ExecutorMsg, TARVIK_EXECUTOR_MESSAGES);
TARVIK_DEFINE_MESSAGES(ExecutorMsg, TARVIK_EXECUTOR_MESSAGES)

// A pool result on its way back to the draining thread.
struct Continuation {
  Json result;
  std::function<void(Json)> then;
};

bool is_settings_save(const Request& r) { return r.method == "PUT" && r.path == "/settings"; }

}  // namespace

Json timed_out_reply() { return Json{{"status", 0}, {"timedOut", true}, {"data", Json::object()}}; }

struct AppExecutor::Save {
  Request request;
  bool answered = false;
};

AppExecutor::AppExecutor(Clock& clock, ui::TaskHost& host, Bridge& bridge, const JobTable& jobs, unsigned threads)
    : clock_(clock), bridge_(bridge), jobs_(jobs), runner_(clock, host, threads) {}

void AppExecutor::spawn(const AppTask& task) { start(task); }

void AppExecutor::start(const AppTask& task) {
  switch (task.kind()) {
    case AppTask::Kind::None: return;
    case AppTask::Kind::Request: {
      const Request& r = *task.request();
      if (is_settings_save(r)) {
        start_save(r);
        return;
      }
      runner_.spawn(bridge_request(bridge_, r.method, r.path, r.body,
                                   [r](Json reply) { return reply_message(r, std::move(reply)); }));
      return;
    }
    case AppTask::Kind::Sequence: {
      runner_.spawn(ui::Task::perform([&bridge = bridge_, steps = task.steps(), reply = task.sequence_reply()] {
        Json replies = Json::array();
        for (const Request& r : steps) replies.push_back(bridge.request(r.method, r.path, r.body));
        return Message(reply, std::move(replies));
      }));
      return;
    }
    case AppTask::Kind::Job: {
      const Job& job = *task.job();
      const JobEntry* entry = jobs_.find(job.id);
      const AppMsg reply = job.reply;
      if (entry == nullptr) {
        // A job whose body is not there yet answers its neutral value.
        runner_.spawn(ui::Task::done(Message(reply, Json(nullptr))));
        return;
      }
      runner_.spawn(start_background_job<Json>(
          [&bridge = bridge_, body = entry->body, inputs = job.inputs] {
            JobContext context{bridge};
            return body(inputs, context);
          },
          entry->fallback, [reply](Json result) { return Message(reply, std::move(result)); }));
      return;
    }
    case AppTask::Kind::Delay: runner_.spawn(ui::Task::delayed(task.delay(), task.delayed_message())); return;
    case AppTask::Kind::After: {
      AppTask then = task.children().front();
      timers_.push_back(Timer{clock_.monotonic_now() + task.delay(), [this, then] { start(then); }});
      return;
    }
    case AppTask::Kind::Toolkit: runner_.spawn(task.toolkit_task()); return;
    case AppTask::Kind::Batch:
      for (const AppTask& child : task.children()) start(child);
      return;
  }
}

void AppExecutor::start_save(const Request& request) {
  auto save = std::make_shared<Save>(Save{request, false});
  // The time limit counts from the save's start, waiting in the lane included. A limit past
  // the clock's range means no limit.
  const Clock::Instant now = clock_.monotonic_now();
  if (Clock::Instant::max() - now >= kSettingsSaveLimit) {
    timers_.push_back(Timer{now + kSettingsSaveLimit, [this, save] {
                              if (save->answered) return;
                              save->answered = true;
                              ready_.push_back(reply_message(save->request, timed_out_reply()));
                            }});
  }
  saves_waiting_.push_back(std::move(save));
  next_save();
}

// One save reaches the back end at a time, in the order they were started: a save that timed
// out keeps its place until the back end has answered it, so an older document can never
// land after a newer one.
void AppExecutor::next_save() {
  if (save_running_ || saves_waiting_.empty()) return;
  std::shared_ptr<Save> save = std::move(saves_waiting_.front());
  saves_waiting_.pop_front();
  save_running_ = true;
  run_then([&bridge = bridge_, save] { return bridge.request(save->request.method, save->request.path, save->request.body); },
           [this, save](Json reply) {
             save_running_ = false;
             if (!save->answered) {
               save->answered = true;
               ready_.push_back(reply_message(save->request, std::move(reply)));
             }
             next_save();
           });
}

void AppExecutor::run_then(std::function<Json()> work, std::function<void(Json)> then) {
  runner_.spawn(ui::Task::perform([work = std::move(work), then = std::move(then)] {
    Json result = run_job_body<Json>(work, Json(nullptr));
    return Message(ExecutorMsg::Continue, Continuation{std::move(result), then});
  }));
}

std::vector<Message> AppExecutor::drain() {
  for (int round = 0; round < 1000; ++round) {
    bool more = false;
    // Finished work first: a reply that is ready wins over a time limit that passes now.
    for (Message& m : runner_.drain()) {
      if (m.tag_as<ExecutorMsg>()) {
        if (const auto* c = m.get<Continuation>()) c->then(c->result);
        more = true;
      } else {
        ready_.push_back(std::move(m));
      }
    }
    const Clock::Instant now = clock_.monotonic_now();
    std::stable_sort(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
    std::vector<Timer> due;
    while (!timers_.empty() && timers_.front().due <= now) {
      due.push_back(std::move(timers_.front()));
      timers_.erase(timers_.begin());
    }
    for (Timer& t : due) t.action();
    if (!due.empty()) more = true;
    if (!more) break;
  }
  std::vector<Message> out;
  out.swap(ready_);
  return out;
}

std::optional<Clock::Instant> AppExecutor::next_deadline() const {
  std::optional<Clock::Instant> next = runner_.next_deadline();
  for (const Timer& t : timers_)
    if (!next || t.due < *next) next = t.due;
  return next;
}

}  // namespace tarvik::app
