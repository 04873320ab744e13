#include "board/perft.h"

#include "board/make_move.h"
#include "board/movegen.h"

namespace {

// A subtree of this many plies is counted without asking to stop: about a
// thousand positions made or counted, a fraction of a millisecond.
constexpr int perft_unasked_depth = 2;

// The stoppable count; false once stop said so. Every move made is unmade
// on the way out, so the board comes back whole.
bool count_stoppable(board_state& board, int depth, perft_stop_test stop, std::uint64_t& nodes) {
  if (depth <= perft_unasked_depth) {
    nodes += perft(board, depth);
    return true;
  }
  if (stop()) return false;
  move_list list;
  list_legal(board, list);
  for (int i = 0; i < list.count; ++i) {
    undo_record undo;
    make_move(board, list.moves[i], undo);
    const bool whole = count_stoppable(board, depth - 1, stop, nodes);
    unmake_move(board, list.moves[i], undo);
    if (!whole) return false;
  }
  return true;
}

}  // namespace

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

bool perft_stoppable(board_state& board, int depth, perft_stop_test stop, std::uint64_t& nodes) {
  nodes = 0;
  return count_stoppable(board, depth, stop, nodes);
}
