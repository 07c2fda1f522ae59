#include "tarvik/backend/launch/output_readers.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

namespace tarvik {
namespace {

constexpr std::size_t kMaxLineBytes = 16384;
constexpr const char* kOverlongLine = "[Overlong diagnostic line omitted.]";

void emit_line(const std::string& stream, bool is_stderr, const OutputReaderContext& context,
               const std::string& line, bool overlong) {
  std::string text = overlong ? std::string(kOverlongLine) : redact_output_line(*context.redactor, line);
  if (context.capture_game_output) context.capture_game_output(context.profile_folder, is_stderr, text);
  if (!context.run_log) return;
  auto guard = context.run_log->lock();
  if (guard.poisoned()) return;
  (void)guard->append("[" + stream + "] " + text + "\n");
}

}  // namespace

void run_output_reader(UniqueFd pipe, const std::string& stream, bool is_stderr, const OutputReaderContext& context,
                       std::promise<void> done) {
  std::string line;
  bool overlong = false;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(pipe.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      char c = buf[i];
      if (c == '\n') {
        emit_line(stream, is_stderr, context, line, overlong);
        line.clear();
        overlong = false;
      } else if (overlong) {
        // skipped up to the next line feed
      } else if (line.size() == kMaxLineBytes) {
        line.clear();
        overlong = true;
      } else {
        line.push_back(c);
      }
    }
  }
  if (!line.empty() || overlong) emit_line(stream, is_stderr, context, line, overlong);
  done.set_value();
}

Result<void> start_output_readers(OutputReaderContext& context, NativeProcess& process) {
  for (bool is_stderr : {false, true}) {
    auto pipe = is_stderr ? take_process_stderr(process) : take_process_stdout(process);
    if (!pipe) return pipe.failure();
    std::string stream = is_stderr ? "stderr" : "stdout";
    std::promise<void> done;
    std::future<void> receiver = done.get_future();
    // The thread keeps its own references; the context itself may go before it ends.
    auto shared = std::make_shared<OutputReaderContext>();
    shared->run_log = context.run_log;
    shared->redactor = context.redactor;
    shared->profile_folder = context.profile_folder;
    shared->capture_game_output = context.capture_game_output;
    try {
      std::thread([fd = std::move(*pipe), stream, is_stderr, shared, done = std::move(done)]() mutable {
        std::string name = ("tarvik-jvm-" + stream).substr(0, 15);
        pthread_setname_np(pthread_self(), name.c_str());
        run_output_reader(std::move(fd), stream, is_stderr, *shared, std::move(done));
      }).detach();
    } catch (const std::system_error& e) {
      return fail(500, e.what());
    }
    context.receivers.push_back(std::move(receiver));
  }
  return {};
}

}  // namespace tarvik
