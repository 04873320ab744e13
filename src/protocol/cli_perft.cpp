#include <cstdio>

#include "protocol/cli.h"

int cli_perft(int, char**) {
  std::puts("velmor perft: not available yet");
  return 1;
}
