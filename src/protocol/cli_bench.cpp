#include <cstdio>

#include "protocol/cli.h"

int cli_bench(int, char**) {
  std::puts("velmor bench: not available yet");
  return 1;
}
