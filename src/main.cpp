#include <cstdio>
#include <cstring>

#include "base/input_lines.h"
#include "base/platform.h"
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

namespace {

// The tools or a UCI session, as the command line asks.
int run_program(int argc, char** argv) {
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
  input_reader_start();
  engine_startup();
  for (;;) command_step();
}

struct program_run {
  int argc;
  char** argv;
  int status;
};

void program_thread(void* record) {
  program_run& run = *static_cast<program_run*>(record);
  run.status = run_program(run.argc, run.argv);
}

}  // namespace

int main(int argc, char** argv) {
  // The main thread's stack is the system's choice (1 MB on Windows, often
  // 8 MB elsewhere); the search runs on a stack of the engine's own size,
  // the same as the workers' on every system.
  heap_single_pool();
  program_run run{argc, argv, 0};
  platform_thread* thread = thread_start(program_thread, &run, search_stack_bytes);
  if (thread == nullptr) return run_program(argc, argv);
  thread_join(thread);
  return run.status;
}
