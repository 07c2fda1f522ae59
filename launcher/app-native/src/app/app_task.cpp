#include "app/app_task.h"

namespace tarvik::app {

AppTask AppTask::request(std::string method, std::string path, std::optional<Json> body, AppMsg reply,
                         Json echo) {
  AppTask t;
  t.kind_ = Kind::Request;
  t.request_ = Request{std::move(method), std::move(path), std::move(body), reply, std::move(echo)};
  return t;
}

AppTask AppTask::sequence(std::vector<Request> steps, AppMsg reply) {
  AppTask t;
  t.kind_ = Kind::Sequence;
  t.steps_ = std::move(steps);
  t.request_.reply = reply;
  return t;
}

AppTask AppTask::job(std::string id, Json inputs, AppMsg reply) {
  AppTask t;
  t.kind_ = Kind::Job;
  t.job_ = Job{std::move(id), std::move(inputs), reply};
  return t;
}

AppTask AppTask::delayed(std::chrono::nanoseconds after, Message message) {
  AppTask t;
  t.kind_ = Kind::Delay;
  t.delay_ = after;
  t.message_ = std::move(message);
  return t;
}

AppTask AppTask::after(std::chrono::nanoseconds wait, AppTask then) {
  if (then.is_none()) return {};
  AppTask t;
  t.kind_ = Kind::After;
  t.delay_ = wait;
  t.children_.push_back(std::move(then));
  return t;
}

AppTask AppTask::toolkit(ui::Task task) {
  if (task.is_none()) return {};
  AppTask t;
  t.kind_ = Kind::Toolkit;
  t.toolkit_ = std::move(task);
  return t;
}

AppTask AppTask::batch(std::vector<AppTask> tasks) {
  std::vector<AppTask> kept;
  for (auto& task : tasks)
    if (!task.is_none()) kept.push_back(std::move(task));
  if (kept.empty()) return {};
  if (kept.size() == 1) return std::move(kept.front());
  AppTask t;
  t.kind_ = Kind::Batch;
  t.children_ = std::move(kept);
  return t;
}

std::vector<const AppTask*> AppTask::leaves() const {
  std::vector<const AppTask*> out;
  std::vector<const AppTask*> stack{this};
  while (!stack.empty()) {
    const AppTask* t = stack.back();
    stack.pop_back();
    if (t->kind_ == Kind::Batch) {
      for (auto it = t->children_.rbegin(); it != t->children_.rend(); ++it) stack.push_back(&*it);
    } else if (!t->is_none()) {
      out.push_back(t);
    }
  }
  return out;
}

std::vector<const Request*> AppTask::requests() const {
  std::vector<const Request*> out;
  for (const AppTask* t : leaves())
    if (const Request* r = t->request()) out.push_back(r);
  return out;
}

Message reply_message(const Request& request, Json reply) {
  if (request.echo.is_string())
    return Message(request.reply, ProfileReply{std::move(reply), request.echo.get<std::string>()});
  return Message(request.reply, std::move(reply));
}

}  // namespace tarvik::app
