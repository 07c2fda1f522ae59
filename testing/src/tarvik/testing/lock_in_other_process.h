#pragma once
// A lock file held by another process for as long as the object lives: the child takes the
// exclusive lock and waits; the constructor returns once the lock is held.
#include <sys/types.h>

#include <filesystem>

namespace tarvik::testing {

class LockInOtherProcess {
 public:
  explicit LockInOtherProcess(const std::filesystem::path& lock_file);
  ~LockInOtherProcess();
  LockInOtherProcess(const LockInOtherProcess&) = delete;
  LockInOtherProcess& operator=(const LockInOtherProcess&) = delete;

  // False when the child could not be started or could not take the lock.
  bool held() const { return held_; }

 private:
  pid_t child_ = -1;
  bool held_ = false;
};

}  // namespace tarvik::testing
