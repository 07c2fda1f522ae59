#include "tarvik/game_host/command_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "tarvik/game_host/utf8.h"

namespace tarvik::game_host {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Reads a whole file; the error is errno.
std::optional<std::string> read_whole_file(const std::string& path, int& err) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return std::nullopt;
  }
  std::string out;
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

// Words of one line (no line feed inside). Appends to `out`.
std::optional<CommandLineError> parse_line(std::u32string_view line, std::vector<std::string>& out) {
  std::size_t i = 0;
  while (i < line.size() && is_white_space(line[i])) ++i;
  if (i == line.size() || line[i] == U'#') return std::nullopt;

  std::u32string word;
  bool in_word = false;
  bool quoted = false;
  for (; i < line.size(); ++i) {
    char32_t c = line[i];
    if (quoted) {
      if (c == U'"') {
        quoted = false;
      } else if (c == U'\\') {
        if (i + 1 == line.size()) return CommandLineError{"An argument file ends in the middle of an escape."};
        word.push_back(line[++i]);
      } else {
        word.push_back(c);
      }
      continue;
    }
    if (is_white_space(c)) {
      if (in_word) {
        out.push_back(utf8_encode(word));
        word.clear();
        in_word = false;
      }
      continue;
    }
    in_word = true;
    if (c == U'"') {
      quoted = true;
    } else {
      word.push_back(c);
    }
  }
  if (quoted) return CommandLineError{"An argument file has an unclosed quote."};
  if (in_word) out.push_back(utf8_encode(word));
  return std::nullopt;
}

bool is_refused_option(std::string_view a) {
  static constexpr std::string_view kRefused[] = {"-?",       "-help",        "--help",         "-version",
                                                  "--version", "-showversion", "--show-version", "-jar"};
  for (auto r : kRefused)
    if (a == r) return true;
  return a.starts_with("-splash:");
}

bool is_class_path_option(std::string_view a) { return a == "-cp" || a == "-classpath" || a == "--class-path"; }

bool is_value_option(std::string_view name) {
  static constexpr std::string_view kValueOptions[] = {"--add-opens",   "--add-reads",     "--add-exports",
                                                       "--add-modules", "--patch-module",  "--limit-modules",
                                                       "--enable-native-access"};
  for (auto v : kValueOptions)
    if (name == v) return true;
  return false;
}

// The size that one -Xss option asks for, or nothing when it is malformed.
std::optional<std::uint64_t> xss_bytes(std::string_view opt) {
  if (!opt.starts_with("-Xss")) return std::nullopt;
  std::string_view rest = opt.substr(4);
  std::size_t digits = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (digits == 0) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    auto d = static_cast<std::uint64_t>(rest[i] - '0');
    if (value > (UINT64_MAX - d) / 10) return std::nullopt;
    value = value * 10 + d;
  }
  std::string_view unit = rest.substr(digits);
  std::uint64_t factor = 1;
  if (unit.size() > 1) return std::nullopt;
  if (unit.size() == 1) {
    switch (unit[0]) {
      case 'k': case 'K': factor = 1024ULL; break;
      case 'm': case 'M': factor = 1024ULL * 1024; break;
      case 'g': case 'G': factor = 1024ULL * 1024 * 1024; break;
      default: return std::nullopt;
    }
  }
  if (value != 0 && factor > UINT64_MAX / value) return std::nullopt;
  return value * factor;
}

}  // namespace

void write_host_line(std::string_view message) {
  std::string line = "Tarvik: ";
  line.append(message);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::string system_error_text(int err) {
  return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

Parsed<std::vector<std::string>> parse_argument_file_text(std::string_view text) {
  std::vector<std::string> words;
  std::u32string all = utf8_decode(text);
  std::u32string_view rest(all);
  for (;;) {
    std::size_t lf = rest.find(U'\n');
    std::u32string_view line = rest.substr(0, lf);
    if (lf != std::u32string_view::npos && !line.empty() && line.back() == U'\r') line.remove_suffix(1);
    if (auto err = parse_line(line, words)) return *err;
    if (lf == std::u32string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
  return words;
}

Parsed<std::vector<std::string>> expand_argument_files(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  out.reserve(args.size());
  for (const auto& a : args) {
    if (!is_valid_utf8(a)) return CommandLineError{"An argument is not valid text."};
    if (a.size() < 2 || a[0] != '@') {
      out.push_back(a);
      continue;
    }
    std::string path = a.substr(1);
    int err = 0;
    auto content = read_whole_file(path, err);
    if (!content) return CommandLineError{"Couldn't read the argument file " + path + ": " + system_error_text(err)};
    if (!is_valid_utf8(*content))
      return CommandLineError{"Couldn't read the argument file " + path + ": stream did not contain valid UTF-8"};
    auto words = parse_argument_file_text(*content);
    if (auto* e = std::get_if<CommandLineError>(&words)) return *e;
    for (auto& w : std::get<std::vector<std::string>>(words)) out.push_back(std::move(w));
  }
  return out;
}

Parsed<GameHostCommandLine> build_command_line(const std::vector<std::string>& a) {
  if (a.size() < 2 || a[0] != "--jvm" || a[1].empty())
    return CommandLineError{"The game host needs --jvm <path to libjvm.so> first."};
  GameHostCommandLine cl;
  cl.jvm_path = a[1];
  for (std::size_t i = 2; i < a.size(); ++i) {
    const std::string& arg = a[i];
    if (arg.empty() || arg[0] != '-') {
      cl.main_class = arg;
      cl.game_arguments.assign(a.begin() + static_cast<std::ptrdiff_t>(i) + 1, a.end());
      cl.java_options.push_back("-Dsun.java.command=" + arg);
      cl.java_options.push_back("-Dsun.java.launcher=SUN_STANDARD");
      return cl;
    }
    if (is_refused_option(arg)) return CommandLineError{arg + " is a java option the game host doesn't support."};
    if (is_class_path_option(arg)) {
      if (i + 1 == a.size()) return CommandLineError{arg + " needs a class path after it."};
      cl.java_options.push_back("-Djava.class.path=" + a[++i]);
      continue;
    }
    std::string_view name = std::string_view(arg).substr(0, arg.find('='));
    if (is_value_option(name) && name.size() == arg.size()) {
      if (i + 1 == a.size()) return CommandLineError{arg + " needs a value after it."};
      cl.java_options.push_back(arg + "=" + a[++i]);
      continue;
    }
    cl.java_options.push_back(arg);
  }
  return CommandLineError{"No main class was given."};
}

Parsed<GameHostCommandLine> read_command_line(const std::vector<std::string>& args) {
  auto expanded = expand_argument_files(args);
  if (auto* e = std::get_if<CommandLineError>(&expanded)) return *e;
  return build_command_line(std::get<std::vector<std::string>>(expanded));
}

std::uint64_t game_thread_stack_size(const std::vector<std::string>& java_options) {
  constexpr std::uint64_t kMinimum = 1024ULL * 1024;
  constexpr std::uint64_t kDefault = 8ULL * 1024 * 1024;
  for (auto it = java_options.rbegin(); it != java_options.rend(); ++it) {
    if (auto size = xss_bytes(*it)) return *size >= kMinimum ? *size : kDefault;
  }
  return kDefault;
}

}  // namespace tarvik::game_host
