#pragma once
// Finding a Java runtime of one major release built for this machine: on the system (JAVA_HOME,
// then PATH), in a folder the player picked, or checking a given executable. None of these
// fails: every problem gives none or false.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace tarvik {

// The first of JAVA_HOME/bin/java and each absolute PATH entry's "java" that is a regular file
// (links resolved) accepted by read_java_release_file.
std::optional<std::filesystem::path> find_java_home(std::uint64_t release);
// Same search over explicit values (for tests and callers that hold their own environment).
std::optional<std::filesystem::path> find_java_home_in(std::uint64_t release, const char* java_home,
                                                       const char* path_variable);

// The player's pick: the Java home, its "bin" folder or the "java" executable itself.
std::optional<std::filesystem::path> check_java_folder(const std::filesystem::path& chosen, std::uint64_t release);

// The runtime's "release" file names the major release in JAVA_VERSION and this machine's
// architecture in OS_ARCH (when OS_ARCH is missing or empty, the executable's header decides).
bool read_java_release_file(const std::filesystem::path& java_executable, std::uint64_t release);

// lib/server/libjvm.so of a Java home, and whether its path fits the system's path limit.
std::filesystem::path jvm_library_path(const std::filesystem::path& java_home);
bool jvm_dll_path_fits(const std::filesystem::path& java_home);

}  // namespace tarvik
