#include "tarvik/game_host/host.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

namespace tarvik::game_host {
namespace {

struct GameThreadData {
  GameHostCommandLine command_line;
  std::optional<JavaVmResult> result;
};

void* game_thread_main(void* raw) {
  pthread_setname_np(pthread_self(), "main");
  auto* data = static_cast<GameThreadData*>(raw);
  data->result = game_thread_entry(std::move(data->command_line));
  return nullptr;
}

}  // namespace

std::optional<JavaVmResult> game_thread_entry(GameHostCommandLine command_line) {
  try {
    return start_java_vm(std::move(command_line));
  } catch (...) {
    return std::nullopt;
  }
}

int run_game_host(const std::vector<std::string>& args) {
  auto parsed = read_command_line(args);
  if (auto* e = std::get_if<CommandLineError>(&parsed)) {
    write_host_line(e->message);
    return 1;
  }
  GameThreadData data{std::move(std::get<GameHostCommandLine>(parsed)), std::nullopt};
  std::uint64_t stack = game_thread_stack_size(data.command_line.java_options);

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int err = pthread_attr_setstacksize(&attr, static_cast<std::size_t>(stack));
  pthread_t thread;
  if (err == 0) err = pthread_create(&thread, &attr, game_thread_main, &data);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    write_host_line("couldn't start the game thread: " + system_error_text(err));
    return 1;
  }
  pthread_join(thread, nullptr);

  if (!data.result) {
    write_host_line("The game stopped unexpectedly.");
    return 1;
  }
  if (auto* message = std::get_if<std::string>(&*data.result)) {
    write_host_line(*message);
    return 1;
  }
  return std::get<int>(*data.result);
}

void game_host_main(int argc, char** argv) {
  int code = 1;
  try {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    code = run_game_host(args);
  } catch (const std::exception&) {
    write_host_line("The game stopped unexpectedly.");
    code = 1;
  }
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace tarvik::game_host
