/*
 * Plays each legal move, adds the count below it and takes the move back with the same undo
 * record, so the caller's board comes back as it was.
 */
#include "board/perft.h"

#include "board/make_move.h"
#include "board/movegen.h"

std::uint64_t perft(board_state& board, int depth) {
  if (depth <= 0) return 1;
  // The last ply is counted, not played.
  if (depth == 1) return static_cast<std::uint64_t>(count_legal(board));
  move_list list;
  list_legal(board, list);
  std::uint64_t nodes = 0;
  for (int i = 0; i < list.count; ++i) {
    undo_record undo;
    make_move(board, list.moves[i], undo);
    nodes += perft(board, depth - 1);
    unmake_move(board, list.moves[i], undo);
  }
  return nodes;
}
