// velmor eval [FEN]: the static evaluation of one position, with its keys
// and the terms it is made of, for people who tune or debug.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "control/search_state.h"
#include "eval/evaluate.h"
#include "eval/score.h"
#include "protocol/cli.h"
#include "protocol/options.h"

namespace {

board_state eval_board;  // large: kept off the stack
char fen_text[65536];

void print_pair(const char* name, const int pair[2]) { std::printf("%s %d %d\n", name, pair[0], pair[1]); }

}  // namespace

void eval_report_print(const board_state& board) {
  eval_breakdown terms;
  const int score = evaluate_explained(board, -score_mate, score_mate, threads[0].search.eval, terms);
  std::printf("key %016" PRIx64 "\n", board.hash_key);
  std::printf("pawn_key %016" PRIx64 "\n", board.pawn_hash);
  std::printf("material_key %016" PRIx64 "\n", board.material_hash);
  print_pair("material", terms.material);
  print_pair("piece_square", terms.piece_square);
  print_pair("pawns", terms.pawns);
  print_pair("tempo", terms.tempo);
  print_pair("patterns", terms.patterns);
  print_pair("king_safety", terms.king_safety);
  print_pair("passed_pawns", terms.passed_pawns);
  print_pair("pieces", terms.pieces);
  std::printf("phase %d\n", terms.phase);
  print_pair("draw_mul", terms.draw_mul);
  std::printf("eval %d\n", score);
  std::fflush(stdout);
}

int cli_eval(int argc, char** argv) {
  // The FEN may come as one argument or as its fields one by one.
  std::size_t length = 0;
  fen_text[0] = '\0';
  for (int i = 1; i < argc; ++i) {
    const std::size_t n = std::strlen(argv[i]);
    if (length + n + 2 > sizeof fen_text) break;
    if (length) fen_text[length++] = ' ';
    std::memcpy(fen_text + length, argv[i], n);
    length += n;
    fen_text[length] = '\0';
  }

  // The same set-ups, in the same order, as the engine makes before its
  // first search, all from the option defaults.
  option_defaults();
  thread_tables_allocate(1);
  eval_apply_weights(options_read().eval);

  board_from_any_fen(eval_board, length ? fen_text : start_fen);

  eval_report_print(eval_board);
  return 0;
}
