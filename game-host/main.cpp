// tarvik-game: the program in which every game runs.
#include "tarvik/game_host/host.h"

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds only: the Java VM's threads outlive main and LeakSanitizer cannot stop them
// at exit, so the host runs without leak detection. The launch clears the game's environment,
// so this cannot come from ASAN_OPTIONS.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

int main(int argc, char** argv) { tarvik::game_host::game_host_main(argc, argv); }
