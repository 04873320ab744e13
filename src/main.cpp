#include <cstring>

#include "protocol/cli.h"
#include "protocol/command_loop.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    if (std::strcmp(argv[1], "perft") == 0) return cli_perft(argc - 1, argv + 1);
    if (std::strcmp(argv[1], "eval") == 0) return cli_eval(argc - 1, argv + 1);
    if (std::strcmp(argv[1], "bench") == 0) return cli_bench(argc - 1, argv + 1);
  }
  engine_startup();
  for (;;) command_step();
}
