/*
 * Splits a perft count by root move: each legal move is made, counted one ply shallower and
 * unmade. The command-line tool passes no stop test, so its count runs to the end.
 */
#include <cstdio>
#include <string>

#include "board/board.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "protocol/cli.h"

namespace {
board_state perft_board;
}  // namespace

bool perft_read_depth(const char* text, int& depth) {
  if (text == nullptr || *text == 0) return false;
  long value = 0;
  for (const char* p = text; *p != 0; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
    // Checked after each digit, so value never exceeds 10009 and cannot overflow however long the
    // text is; 1001 fails on its last digit.
    if (value > 1000) return false;
  }
  depth = static_cast<int>(value);
  return true;
}

bool perft_divide_print(board_state& board, int depth, perft_stop_test stop) {
  // The root is its own single leaf; going on would count at depth -1.
  if (depth == 0) {
    std::printf("Nodes searched: 1\n");
    return true;
  }
  move_list list;
  list_legal(board, list);
  std::uint64_t total = 0;
  for (int i = 0; i < list.count; ++i) {
    const int mv = list.moves[i];
    undo_record undo;
    make_move(board, mv, undo);
    std::uint64_t nodes = 0;
    bool whole = true;
    if (stop == nullptr)
      nodes = perft(board, depth - 1);
    else
      whole = perft_stoppable(board, depth - 1, stop, nodes);
    // Undone before the stop check, so a stopped count also restores the board, and the move text
    // is made from the position before the move.
    unmake_move(board, mv, undo);
    if (!whole) return false;
    total += nodes;
    char text[8];
    board_move_text(board, mv, text);
    std::printf("%s: %llu\n", text, static_cast<unsigned long long>(nodes));
  }
  std::printf("\nNodes searched: %llu\n", static_cast<unsigned long long>(total));
  return true;
}

// velmor perft DEPTH [FEN]: the FEN may come as one argument or as several.
int cli_perft(int argc, char** argv) {
  int depth = 0;
  if (argc < 2 || !perft_read_depth(argv[1], depth)) {
    std::fprintf(stderr, "usage: velmor perft DEPTH [FEN]\n");
    return 1;
  }
  std::string fen;
  for (int i = 2; i < argc; ++i) {
    if (i > 2) fen += ' ';
    fen += argv[i];
  }
  // Chosen by argument count, so an empty argument is still parsed as a FEN.
  board_from_any_fen(perft_board, argc > 2 ? fen.c_str() : start_fen);
  perft_divide_print(perft_board, depth);
  return 0;
}
