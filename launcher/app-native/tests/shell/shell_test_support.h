#pragma once
// A recording desktop opener first on PATH: each start leaves one file with its argument
// count, its arguments and whether it saw the back end's token. Also a check that no
// finished child of this process is left unreaped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tarvik/testing/scoped_env.h"
#include "tarvik/testing/temp_dir.h"

namespace tarvik::app::test {

class RecordingOpener {
 public:
  RecordingOpener()
      : path_("PATH", (tmp_ / "bin").string() + ":/usr/bin:/bin"), record_("TARVIK_TEST_RECORDS", (tmp_ / "calls").string()) {
    std::filesystem::create_directories(tmp_ / "calls");
    const auto script = tmp_ / "bin" / "xdg-open";
    tarvik::testing::write_file(script,
                                "#!/bin/sh\n"
                                "out=\"$TARVIK_TEST_RECORDS/call.$$\"\n"
                                "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done;\n"
                                "  printf 'token=%s\\n' \"${TARVIK_BACKEND_TOKEN-unset}\"; } > \"$out.tmp\"\n"
                                "mv \"$out.tmp\" \"$out\"\n");
    ::chmod(script.c_str(), 0755);
  }

  // The calls recorded so far, each as its lines joined by "|", sorted.
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    for (const auto& name : tarvik::testing::names_in(tmp_ / "calls")) {
      if (name.ends_with(".tmp")) continue;
      std::ifstream in(tmp_ / "calls" / name);
      std::string line, joined;
      while (std::getline(in, line)) joined += (joined.empty() ? "" : "|") + line;
      out.push_back(joined);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // Waits (at most ten seconds) until `count` calls have been recorded.
  std::vector<std::string> wait_for(std::size_t count) const {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto seen = calls();
    while (seen.size() < count && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      seen = calls();
    }
    return seen;
  }
  const tarvik::testing::TempDir& dir() const { return tmp_; }

 private:
  tarvik::testing::TempDir tmp_;
  tarvik::testing::ScopedEnv path_;
  tarvik::testing::ScopedEnv record_;
};

// Finished children of this process that nobody has reaped.
inline int zombie_children() {
  int zombies = 0;
  const std::string self = std::to_string(::getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "stat");
    std::string text;
    if (!std::getline(in, text)) continue;
    const auto close = text.rfind(')');
    if (close == std::string::npos || close + 4 > text.size()) continue;
    std::istringstream rest(text.substr(close + 2));
    std::string state, parent;
    rest >> state >> parent;
    if (parent == self && state == "Z") ++zombies;
  }
  return zombies;
}

// Waits (at most ten seconds) until no finished child is left unreaped.
inline int zombie_children_after_wait() {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int zombies = zombie_children();
  while (zombies > 0 && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    zombies = zombie_children();
  }
  return zombies;
}

}  // namespace tarvik::app::test
