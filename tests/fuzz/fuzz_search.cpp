// Any position a FEN can describe, searched: boards no game reaches (nine
// queens, fifteen knights, pawns on every file, kings face to face across
// one square) go through evaluation, the material and pawn tables, move
// ordering and a short search. The FEN either ends in the defined fatal
// message or gives a consistent board, a finite evaluation and a bestmove.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "control/search_state.h"
#include "eval/evaluate.h"
#include "fuzz/fuzz_support.h"
#include "protocol/command_loop.h"

namespace {

void execute(const std::string& command) {
  std::unique_ptr<char[]> line(new char[command.size() + 1]);
  std::memcpy(line.get(), command.c_str(), command.size() + 1);
  command_execute(line.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = false;
  if (!started) {
    started = true;
    fuzz_start_engine();
    // Standard input: a pipe that stays open and empty, so that the
    // search's poll finds nothing to read and never the end of input.
    static int quiet[2];
    if (pipe(quiet) != 0) __builtin_trap();
    dup2(quiet[0], 0);
    execute("setoption name Hash value 4");
    execute("setoption name OwnBook value false");
    execute("isready");
  }
  auto text = fuzz_text(data, size);
  // The command loop compares its lines as C strings, and so does this.
  try {
    execute(std::string("position fen ") + text.get());
  } catch (const fuzz_exit& end) {
    fuzz_require(end.status == 1);
    return 0;
  }
  require_board_consistent(search_limits.board);
  int score = evaluate(search_limits.board, -32000, 32000, threads[0].search.eval);
  fuzz_require(score > -30000 && score < 30000);
  // Depth and time both bound the search: boards with a dozen pawns about
  // to promote make even a one-ply search expand into millions of nodes.
  execute("go depth 3 movetime 300");
  fuzz_require(!session.searching && !session.bestmove_pending);
  return 0;
}
