#pragma once
// The game host's command line: argument files, the runtime path, the Java options, the main
// class and the game's arguments, in the style of the Java launcher.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvik::game_host {

struct GameHostCommandLine {
  std::string jvm_path;                   // libjvm.so of the chosen runtime; never empty
  std::vector<std::string> java_options;  // rewritten, with the two launcher properties last
  std::string main_class;                 // as written, with dots
  std::vector<std::string> game_arguments;
};

// A refusal: the message that follows "Tarvik: " on standard error.
struct CommandLineError {
  std::string message;
};

template <class T>
using Parsed = std::variant<T, CommandLineError>;

// Splits the text of one argument file into its words. The text must already be known to be
// valid UTF-8.
Parsed<std::vector<std::string>> parse_argument_file_text(std::string_view text);

// Replaces every argument of the form "@path" (two characters or more) by the words of that
// file, once, in place. Every argument must be valid UTF-8.
Parsed<std::vector<std::string>> expand_argument_files(const std::vector<std::string>& args);

// Builds the command line from expanded arguments (the program's own path not included).
Parsed<GameHostCommandLine> build_command_line(const std::vector<std::string>& expanded);

// Both steps together, for the arguments after the program's own path.
Parsed<GameHostCommandLine> read_command_line(const std::vector<std::string>& args);

// The game thread's stack size: the last valid -Xss option of at least 1 MiB, else 8 MiB.
std::uint64_t game_thread_stack_size(const std::vector<std::string>& java_options);

// Writes "Tarvik: <message>" and a line feed to standard error.
void write_host_line(std::string_view message);

// "<system message> (os error <code>)".
std::string system_error_text(int err);

}  // namespace tarvik::game_host
