#pragma once
// Test support: the installed JDK, Java classes compiled at test time, and running a program
// with its output captured.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvik::testing {

struct Jdk {
  std::filesystem::path home;
  std::filesystem::path java() const { return home / "bin" / "java"; }
  std::filesystem::path javac() const { return home / "bin" / "javac"; }
  std::filesystem::path libjvm() const { return home / "lib" / "server" / "libjvm.so"; }
};

// JAVA_HOME, then the JDK of the javac on PATH, then /usr/lib/jvm/default-java.
std::optional<Jdk> find_jdk();

struct RunOutput {
  int exit_code = -1;  // 128 + signal for a signal
  std::string out;
  std::string err;
};

// Runs the program (no shell) with the given arguments; the environment is inherited unless
// one is given ("NAME=value" entries).
RunOutput run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::optional<std::vector<std::string>>& env = std::nullopt);

// Writes each source ("Name.java" or "a/b/C.java" -> text) under `dir` and compiles them all
// into `dir`. Returns javac's output on failure, nothing on success.
std::optional<std::string> compile_java(const Jdk& jdk, const std::filesystem::path& dir,
                                        const std::map<std::string, std::string>& sources);

// Small programs the tests use.
extern const char* const kHelloJava;    // "Hello": prints "args=<n>", then each argument and its code points
extern const char* const kThrowerJava;  // "Thrower": throws IllegalStateException("boom")
extern const char* const kNoMainJava;   // "NoMain": a class without main
extern const char* const kDottedJava;   // "a.b.C": prints "dotted" and its arguments
extern const char* const kLog4jJava;    // "Log4j": prints a log4j XML event, its arguments, whether the last one is on its command line, and a coloured line naming it on stderr

}  // namespace tarvik::testing

#define TARVIK_REQUIRE_JDK(var)                                                   \
  auto var##_found = ::tarvik::testing::find_jdk();                               \
  if (!var##_found) GTEST_SKIP() << "No JDK is installed (javac and libjvm.so)."; \
  const ::tarvik::testing::Jdk& var = *var##_found
