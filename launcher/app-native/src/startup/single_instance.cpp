#include "startup/single_instance.h"

#include <unistd.h>

#include <chrono>

#include "app/messages.h"
#include "startup/flavor.h"
#include "tarvik/platform/single_instance.h"
#include "tarvik/text.h"

namespace tarvik::app {

namespace fs = std::filesystem;

std::vector<std::string> kept_profile_args(const std::vector<std::string>& argv) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (a.starts_with(kProfileArgPrefix) && a.size() < kMaxForwardedArgBytes) out.push_back(a);
  }
  return out;
}

std::vector<std::string> read_forwarded_lines(std::string_view bytes) {
  const std::string text = utf8_lossy(bytes);
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line;
    if (end == std::string::npos) {
      line = text.substr(start);
      start = text.size();
    } else {
      line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      start = end + 1;
    }
    if (line.starts_with(kProfileArgPrefix)) out.push_back(std::move(line));
  }
  return out;
}

std::optional<fs::path> single_instance_socket_path() {
  const uid_t uid = ::geteuid();
  auto folder = single_instance_folder(SystemEnvironment(), uid);
  if (!folder) return std::nullopt;
  return *folder / single_instance_socket_name(current_flavor().id, uid);
}

SecondStart hand_over_to_running_launcher(const std::vector<std::string>& argv) {
  auto path = single_instance_socket_path();
  if (!path) return SecondStart::Alone;
  std::string message;
  for (const auto& a : kept_profile_args(argv)) {
    if (!message.empty()) message += '\n';
    message += a;
  }
  switch (forward_to_listener(*path, message)) {
    case ForwardResult::NoListener: return SecondStart::Alone;
    case ForwardResult::Delivered: return SecondStart::HandedOver;
    case ForwardResult::NotConfirmed: break;
  }
  return SecondStart::Failed;
}

namespace {

void listen_single_instance(ui::Sender& sender) {
  auto path = single_instance_socket_path();
  if (!path) return;
  auto listener = SingleInstanceListener::listen_at(*path);
  if (!listener) return;  // another launcher of this name listens
  while (!sender.stopped()) {
    auto got = listener->accept_one(std::chrono::milliseconds(250));
    if (got.outcome == SingleInstanceListener::Outcome::Failed) return;
    if (got.outcome != SingleInstanceListener::Outcome::Client) continue;
    // The client waits for the close, so it is closed only once the item is queued.
    if (!sender.send(ui::Message(AppMsg::ForwardedArgs, read_forwarded_lines(got.bytes)))) return;
  }
}

}  // namespace

ui::Subscription single_instance_stream() {
  return ui::Subscription::channel("tarvik.single-instance", kForwardedQueue, listen_single_instance);
}

}  // namespace tarvik::app
