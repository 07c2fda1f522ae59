// tarvik-game: the program in which every game runs.
#include "tarvik/game_host/host.h"

int main(int argc, char** argv) { tarvik::game_host::game_host_main(argc, argv); }
