#include "window_spine_support.h"

#include <chrono>

namespace tarvik::app::test {
namespace {

void describe_into(const AppTask& task, const std::string& prefix, std::vector<std::string>& out) {
  for (const AppTask* t : task.leaves()) {
    if (const Request* r = t->request()) {
      out.push_back(prefix + r->method + " " + r->path);
    } else if (const Job* j = t->job()) {
      out.push_back(prefix + "job " + j->id);
    } else if (t->kind() == AppTask::Kind::Toolkit) {
      out.push_back(prefix + "window op");
    } else if (t->kind() == AppTask::Kind::Delay) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t->delay()).count();
      out.push_back(prefix + "message " + t->delayed_message().name() + " +" +
                    std::to_string(ms) + "ms");
    } else if (t->kind() == AppTask::Kind::After) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t->delay()).count();
      describe_into(t->children().front(), prefix + "after " + std::to_string(ms) + "ms: ", out);
    } else {
      out.push_back(prefix + "other");
    }
  }
}

}  // namespace

std::vector<std::string> WindowSpineTest::describe(const AppTask& task) {
  std::vector<std::string> out;
  describe_into(task, "", out);
  return out;
}

}  // namespace tarvik::app::test
