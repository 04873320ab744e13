#include <cstdio>

#include "protocol/cli.h"

int cli_eval(int, char**) {
  std::puts("velmor eval: not available yet");
  return 1;
}
