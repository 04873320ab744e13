/*
 * Decides the smallest endings by rule. The material entry says whether the position is a
 * candidate and which ending it is; the pawn and bishop rules are then asked on a board turned so
 * that the pawn runs up files a to d. One set of square offsets thus serves both colours and both
 * wings. False proves nothing, as it also covers endings without a rule here.
 */
#include "eval/recognisers.h"

#include "board/attacks.h"
#include "board/board.h"
#include "board/types.h"
#include "eval/material.h"

namespace {

// Seen so that the pawn runs up the a-file towards a8: the defender holds
// when its king reaches the corner and the bishop cannot drive it out.
bool rook_pawn_bishop_draw(int pawn_file, int bishop, int defender) {
  return pawn_file == 4 && king_dist(defender, sq_a8) <= 1 && sq_colour(bishop) == 0;
}

// The a-pawn is also held when its own king stands on its file and the defender is on the c-file,
// on a higher rank than the pawn. A pawn on a2 counts as on a3, so the defender must be on c4 or
// above.
bool rook_pawn_holds(int pawn, int attacker, int defender) {
  if (sq_file(pawn) != 4) return false;
  if (king_dist(defender, sq_a8) <= 1) return true;
  int pawn_rank = sq_rank(pawn);
  if (pawn_rank == 5) pawn_rank = 6;  // a pawn on its second rank still has its double step
  return sq_file(attacker) == 4 && sq_file(defender) == 6 && pawn_rank < sq_rank(defender);
}

}  // namespace

bool pawn_ending_draw(int pawn, int attacker, int defender, bool defender_to_move) {
  const int rank = sq_rank(pawn) - 3;  // 1..8
  const bool attacker_behind = attacker == pawn - 15 || attacker == pawn - 17;
  const bool attacker_beside = attacker == pawn - 1 || attacker == pawn + 1;
  if (defender == pawn + 16) {
    if (rank <= 6) return true;
    // With the pawn on d7, its king on c6 and the defender on d8, the attacker to move has only
    // Kd6, stalemate, to keep the pawn; a defender to move must give way by Ke7 and loses to Kc7.
    if (!defender_to_move) return attacker_behind || rook_pawn_holds(pawn, attacker, defender);
    return attacker_behind ? rook_pawn_holds(pawn, attacker, defender) : true;
  }
  if (defender == pawn + 32) {
    if (rank <= 5 || defender_to_move) return true;
    return attacker_beside ? rook_pawn_holds(pawn, attacker, defender) : true;
  }
  const bool attacker_ahead = attacker == pawn + 15 || attacker == pawn + 16 || attacker == pawn + 17;
  if ((attacker_beside || (attacker_ahead && rank <= 4)) && defender == attacker + 32 && !defender_to_move) return true;
  return rook_pawn_holds(pawn, attacker, defender);
}

bool recognised_draw(const board_state& board, const eval_tables& tables) {
  const material_entry m = material_probe(board, tables);
  if (!(m.flags & draw_test)) return false;
  switch (m.ending) {
    case ending_kk:
    case ending_kbk:
    case ending_kkb:
    case ending_knk:
    case ending_kkn: return true;
    case ending_kpk: {
      int p = board.pawn_list[white][0], a = king_square(board, white), d = king_square(board, black);
      if (sq_file(p) > 7) {
        p ^= 15;
        a ^= 15;
        d ^= 15;
      }
      return pawn_ending_draw(p, a, d, board.side_to_move == black);
    }
    case ending_kkp: {
      int p = board.pawn_list[black][0], a = king_square(board, black), d = king_square(board, white);
      // 0xF0 turns the ranks only, 0xFF the files as well: a black pawn on h7 (0xAB) becomes a
      // pawn on a2 (0x54).
      const int flip = sq_file(p) > 7 ? 0xFF : 0xF0;
      return pawn_ending_draw(p ^ flip, a ^ flip, d ^ flip, board.side_to_move == white);
    }
    case ending_kbkb: return sq_colour(board.piece_list[white][1]) == sq_colour(board.piece_list[black][1]);
    case ending_kbpk: {
      int p = board.pawn_list[white][0], b = board.piece_list[white][1], d = king_square(board, black);
      // The bishop is mirrored too, which swaps its square colour: with an h-pawn a bishop on c1
      // becomes one on f1, and still matches its corner.
      if (sq_file(p) > 7) {
        p ^= 15;
        b ^= 15;
        d ^= 15;
      }
      return rook_pawn_bishop_draw(sq_file(p), b, d);
    }
    case ending_kkbp: {
      const int p = board.pawn_list[black][0];
      const int flip = sq_file(p) > 7 ? 0xFF : 0xF0;
      return rook_pawn_bishop_draw(sq_file(p ^ flip), board.piece_list[black][1] ^ flip,
                                   king_square(board, white) ^ flip);
    }
    default: return false;
  }
}
