#pragma once
// What a handler hands back, as a plain value that tests read and one executor runs:
// nothing, a back-end request, a background job, a delayed message, a window or widget
// operation (a toolkit task), a sequence of requests answered by one message, a task that
// starts once a wait has passed, or a batch of tasks that run side by side.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/messages.h"
#include "tarvik/json_io.h"
#include "tarvik/ui/task.h"

namespace tarvik::app {

// One request of the back end's request interface. The reply becomes the message
// `reply`; `echo` travels with it (see `reply_message`).
struct Request {
  std::string method;
  std::string path;  // with its query; ids already percent-encoded
  std::optional<Json> body;
  AppMsg reply = AppMsg::Idle;
  Json echo;  // null, or the text handed back beside the reply (a profile id)
};

// A background job on the blocking pool, named by `id`, whose result becomes `reply`.
struct Job {
  std::string id;
  Json inputs;
  AppMsg reply = AppMsg::Idle;
};

class AppTask {
 public:
  enum class Kind : std::uint8_t { None, Request, Sequence, Job, Delay, After, Toolkit, Batch };

  AppTask() = default;
  static AppTask none() { return {}; }
  static AppTask request(std::string method, std::string path, std::optional<Json> body, AppMsg reply,
                         Json echo = nullptr);
  // Requests sent one after the other; their replies arrive together as `reply`
  // (a JSON array of the replies, in order).
  static AppTask sequence(std::vector<Request> steps, AppMsg reply);
  static AppTask job(std::string id, Json inputs, AppMsg reply);
  static AppTask delayed(std::chrono::nanoseconds after, Message message);
  // `then` starts once `wait` has passed (counted from when this task starts).
  static AppTask after(std::chrono::nanoseconds wait, AppTask then);
  // A window or widget operation, or any other task of the toolkit.
  static AppTask toolkit(ui::Task task);
  // Tasks that run side by side; empty ones are dropped, a batch of one is that task.
  static AppTask batch(std::vector<AppTask> tasks);

  Kind kind() const { return kind_; }
  bool is_none() const { return kind_ == Kind::None; }
  const Request* request() const { return kind_ == Kind::Request ? &request_ : nullptr; }
  const std::vector<Request>& steps() const { return steps_; }
  AppMsg sequence_reply() const { return request_.reply; }
  const Job* job() const { return kind_ == Kind::Job ? &job_ : nullptr; }
  std::chrono::nanoseconds delay() const { return delay_; }
  const Message& delayed_message() const { return message_; }
  const ui::Task& toolkit_task() const { return toolkit_; }
  // Batch: its tasks; After: the one task that follows the wait.
  const std::vector<AppTask>& children() const { return children_; }

  // Every task that is not a batch, depth first, in order (a lone task is itself).
  std::vector<const AppTask*> leaves() const;
  // The requests among the leaves, in order.
  std::vector<const Request*> requests() const;

 private:
  Kind kind_ = Kind::None;
  Request request_;
  std::vector<Request> steps_;
  Job job_;
  std::chrono::nanoseconds delay_{0};
  Message message_;
  ui::Task toolkit_;
  std::vector<AppTask> children_;
};

// The message a request's reply becomes: the reply alone as payload when the request
// echoes nothing, else a `ProfileReply` with the echoed text.
Message reply_message(const Request& request, Json reply);

}  // namespace tarvik::app
