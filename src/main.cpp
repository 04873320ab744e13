#include <cstdio>
#include <cstring>

#include "protocol/cli.h"
#include "protocol/command_loop.h"

const char cli_usage_text[] =
    "Velmor 3.0, a UCI chess engine.\n"
    "usage: velmor                     UCI mode: a GUI, tournament manager or bot\n"
    "                                  talks to the engine on its standard input and output\n"
    "       velmor perft DEPTH [FEN]   leaf nodes below a position, move by move\n"
    "       velmor eval [FEN]          the static evaluation and its terms\n"
    "       velmor bench [DEPTH]       a fixed set of searches: node count and speed\n"
    "       velmor --help | help       this text\n"
    "       velmor --version           name and version\n"
    "Options, GUI set-up and the tools are described in README.md.\n";

int main(int argc, char** argv) {
  if (argc > 1) {
    const char* word = argv[1];
    if (std::strcmp(word, "perft") == 0) return cli_perft(argc - 1, argv + 1);
    if (std::strcmp(word, "eval") == 0) return cli_eval(argc - 1, argv + 1);
    if (std::strcmp(word, "bench") == 0) return cli_bench(argc - 1, argv + 1);
    if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "help") == 0 || std::strcmp(word, "-h") == 0) {
      std::fputs(cli_usage_text, stdout);
      return 0;
    }
    if (std::strcmp(word, "--version") == 0) {
      std::puts("Velmor 3.0");
      return 0;
    }
    // A mistyped tool name must not start a silent UCI session.
    std::fputs(cli_usage_text, stderr);
    return 1;
  }
  engine_startup();
  for (;;) command_step();
}
