// What every node of both searches shares: the height limit, the draw
// tests, the mate-distance window and the bookkeeping of a move's value.
#pragma once

#include <cstdint>

#include "board/attacks.h"
#include "board/board.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "eval/score.h"
#include "search/hash_table.h"
#include "search/move_picker.h"

// Deeper, a node returns its static score: its children's variations and
// the moves made on the way still fit in max_search_plies.
constexpr int max_search_height = max_search_plies - 2;
// The recognised draws cover four men or fewer.
constexpr int recogniser_max_men = 4;

// Fifty-move and repetition draw of the position (a clock of 100 with the
// side to move mated is no draw).
inline bool search_draw(const board_state& board) { return is_fifty_move_draw(board) || is_repetition(board); }

// The lowest score the mate-distance window lets stand at a height (the
// side to move mated in two): only an alpha below it makes the window ask
// whether the side is mated already, and so needs the checkers.
constexpr int mate_window_deepest(int height) { return height - (score_mate - 2); }

// Mate-distance bounds shared by both searches: no score better than a mate
// at the next ply can still be reached here, and a side to move in check
// without an evasion is mated now. Narrows the window; true, with the score
// to return in result, when the window closes. check and in_check are read
// only when alpha is below mate_window_deepest(height).
inline bool mate_distance_window(const board_state& board, const attack_info& check, bool in_check, int height,
                                 int& alpha, int& beta, int& result) {
  int lower = mate_window_deepest(height);
  if (alpha < lower && in_check && !has_evasion(board, check)) lower = height - score_mate;
  if (alpha < lower) {
    alpha = lower;
    if (lower >= beta) {
      result = lower;
      return true;
    }
  }
  const int upper = score_mate - 1 - height;
  if (upper < beta) {
    beta = upper;
    if (upper <= alpha) {
      result = upper;
      return true;
    }
  }
  return false;
}

// The variation of a node: its move, then the child's variation up to and
// including the 0 that ends it.
inline void copy_pv(std::uint16_t* pv, int move, const std::uint16_t* child) {
  pv[0] = static_cast<std::uint16_t>(move);
  int i = 0;
  do {
    pv[i + 1] = child[i];
  } while (child[i++] != 0);
}

// Takes a searched move's value into the node's best value, alpha, best move
// and variation; true when it reaches beta, so the remaining moves are cut.
inline bool take_move_value(int value, int move, const std::uint16_t* child, int beta, int& best, int& alpha,
                            int& best_move, std::uint16_t* pv) {
  if (value <= best) return false;
  best = value;
  copy_pv(pv, move, child);
  if (value <= alpha) return false;
  alpha = value;
  best_move = move;
  return value >= beta;
}

// The bound a node's result is for its window: lower when it beat alpha,
// upper when it stayed below beta, both (exact) inside the window.
inline int result_bound(int value, int alpha, int beta) {
  return (value > alpha ? bound_lower : 0) + (value < beta ? bound_upper : 0);
}

// The move the picker most likely hands out after the one it just gave:
// the next of its current list, 0 for none. key_after_move reads only
// tables and squares for any ordinary move, so a killer that no longer
// fits the board is harmless; a special one is left out, as a castling
// killer's rook may have no path on this board.
inline int picker_next_guess(const move_picker& picker) {
  if (picker.list_stage == stage_bad_captures)
    return picker.next < picker.bad_count ? picker.bad_captures[picker.next] : 0;
  if (picker.next >= picker.list.count) return 0;
  const int move = picker.list.moves[picker.next];
  return picker.list_stage == stage_killers && mv_is_special(move) ? 0 : move;
}

// Starts loading the table entries of move's child and of the child of the
// move likely to follow it, which then loads during the whole of move's
// search; returns that guess, whose entry need not be asked for again
// when it comes (pass it back as loaded). The evaluation's entries are
// not asked for: both of its tables mostly sit in the core's own cache,
// and foreseeing their keys costs more than the wait it saves.
inline int prefetch_children(const board_state& board, const move_picker& picker, int move, int loaded) {
  if (move != loaded) hash_prefetch(key_after_move(board, move));
  const int guess = picker_next_guess(picker);
  if (guess != 0) hash_prefetch(key_after_move(board, guess));
  return guess;
}
