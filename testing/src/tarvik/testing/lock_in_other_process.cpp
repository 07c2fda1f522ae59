#include "tarvik/testing/lock_in_other_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvik::testing {

LockInOtherProcess::LockInOtherProcess(const std::filesystem::path& lock_file) {
  int ready[2];
  if (::pipe(ready) != 0) return;
  child_ = ::fork();
  if (child_ == 0) {
    ::close(ready[0]);
    int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT, 0644);
    char c = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char c = 0;
  if (child_ > 0 && ::read(ready[0], &c, 1) == 1) held_ = c == 'y';
  ::close(ready[0]);
}

LockInOtherProcess::~LockInOtherProcess() {
  if (child_ <= 0) return;
  ::kill(child_, SIGKILL);
  ::waitpid(child_, nullptr, 0);
}

}  // namespace tarvik::testing
