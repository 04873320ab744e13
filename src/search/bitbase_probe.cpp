/*
 * Passes a board to the installed bitbase probe as the two kings' squares and up to three other
 * men, white's before black's, and hands back only a result that can be a score.
 */
#include "search/bitbase_probe.h"

#include "board/types.h"

namespace {

// The library's piece codes: queen 2, rook 3, bishop 4, knight 5, pawn 6
// for white, six more for black.
inline int bitbase_code(int piece) {
  int code;
  if (code_is_pawn(piece))
    code = 6;
  else if (code_is_queen(piece))
    code = 2;
  else if (piece & flag_rook)
    code = 3;
  else if (piece & flag_bishop)
    code = 4;
  else
    code = 5;
  // A black rook, for example, becomes 3 + 6 = 9.
  return code_colour(piece) == white ? code : code + 6;
}

}  // namespace

egbb_probe_function search_bitbase_probe = nullptr;

int bitbase_probe(const board_state& board) {
  // Slots left unfilled stay 0, a code bitbase_code never returns.
  int piece[3] = {0, 0, 0};
  int square[3] = {0, 0, 0};
  int n = 0;
  for (int colour = white; colour <= black; colour++) {
    // Entry 0 is the king, whose square is passed separately below.
    for (int i = 1; i < board.piece_count[colour]; i++) {
      // A fourth man besides the kings would overrun both arrays, so the probe ends before the
      // library is called.
      if (n == 3) return egbb_no_answer;
      const int sq = board.piece_list[colour][i];
      piece[n] = bitbase_code(board.occupant[sq]);
      square[n++] = sq_to_sq64[sq];
    }
    for (int i = 0; i < board.pawn_count[colour]; i++) {
      if (n == 3) return egbb_no_answer;
      const int sq = board.pawn_list[colour][i];
      piece[n] = bitbase_code(board.occupant[sq]);
      square[n++] = sq_to_sq64[sq];
    }
  }
  const int value = search_bitbase_probe(board.side_to_move, sq_to_sq64[board.piece_list[white][0]],
                                         sq_to_sq64[board.piece_list[black][0]], piece[0], square[0], piece[1],
                                         square[1], piece[2], square[2]);
  return bitbase_value_meaningful(value) ? value : egbb_no_answer;
}
