// tarvik: the launcher.
#include <pthread.h>

#include "startup/run_main.h"

int main(int argc, char** argv) {
  ::pthread_setname_np(::pthread_self(), "main");
  return tarvik::app::run_main(argc, argv);
}
