#pragma once
// Background jobs: slow work (files, child programs, the back end through `Bridge::call`, the
// maker's services) run to its end on the blocking pool, answered by exactly one message.
// A body that fails gives the job's fallback instead; the message comes all the same.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/messages.h"
#include "bridge/backend_cell.h"
#include "tarvik/json_io.h"
#include "tarvik/ui/task.h"

namespace tarvik::app {

class Bridge;

// The body's result, or `fallback` when the body throws.
template <class R>
R run_job_body(const std::function<R()>& body, const R& fallback) noexcept {
  try {
    return body();
  } catch (...) {
    return fallback;
  }
}

// The task of one job: `body` on the blocking pool, its result (or the fallback) wrapped by
// `into`. Building the task does no work.
template <class R>
ui::Task start_background_job(std::function<R()> body, R fallback, std::function<ui::Message(R)> into) {
  return ui::Task::perform([body = std::move(body), fallback = std::move(fallback), into = std::move(into)] {
    return into(run_job_body(body, fallback));
  });
}

// A cell written once and read without waiting.
template <class T>
class SetOnce {
 public:
  // True when this call stored; a cell already set keeps its value.
  bool set(T value) {
    std::lock_guard lock(mu_);
    if (value_) return false;
    value_ = std::move(value);
    return true;
  }
  std::optional<T> get() const {
    std::lock_guard lock(mu_);
    return value_;
  }

 private:
  mutable std::mutex mu_;
  std::optional<T> value_;
};

// The services of the maker's side, set once by the start-up duties. Each member has its
// own lock; they are defined with the service client.
struct ErrorReporter;
struct EventReporter;
struct ServiceAccountClient;
struct RemoteConfigState;
struct UpdaterState;
struct ServiceHandles {
  std::shared_ptr<ErrorReporter> errors;
  std::shared_ptr<EventReporter> reports;
  std::shared_ptr<ServiceAccountClient> account;
  std::shared_ptr<RemoteConfigState> config;
  // Filled after the handles themselves; an empty slot counts as unset.
  std::shared_ptr<SetOnce<std::shared_ptr<UpdaterState>>> updater =
      std::make_shared<SetOnce<std::shared_ptr<UpdaterState>>>();
};
using ServiceHandlesCell = SetOnce<std::shared_ptr<const ServiceHandles>>;
ServiceHandlesCell& service_handles();

// A body that needs the services: its fallback at once, before any other step, while
// `cell` is unset; otherwise `body` with the handles.
template <class R>
std::function<R()> with_service_handles(const ServiceHandlesCell& cell,
                                        std::function<R(const ServiceHandles&)> body, R fallback) {
  return [&cell, body = std::move(body), fallback = std::move(fallback)]() -> R {
    auto handles = cell.get();
    if (!handles || !*handles) return fallback;
    return body(**handles);
  };
}

// A body that needs the back end itself: its fallback at once while the back end is still
// starting or absent; otherwise `body` with its own reference to the back end.
template <class R>
std::function<R()> with_running_backend(const BackendCell& cell, std::function<R(const BackendHandle&)> body,
                                        R fallback) {
  return [&cell, body = std::move(body), fallback = std::move(fallback)]() -> R {
    auto slot = cell.peek();
    if (!slot || !slot->handle) return fallback;
    const BackendHandle handle = *slot->handle;
    return body(handle);
  };
}

// What a job body may reach besides its inputs.
struct JobContext {
  Bridge& bridge;
};

// The bodies of the jobs that handlers name by id (`AppTask::job`), each with its fallback.
struct JobEntry {
  std::function<Json(const Json& inputs, JobContext& context)> body;
  Json fallback;  // null for most jobs
};
class JobTable {
 public:
  void add(std::string id, JobEntry entry) { entries_[std::move(id)] = std::move(entry); }
  const JobEntry* find(const std::string& id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, JobEntry, std::less<>> entries_;
};

}  // namespace tarvik::app
