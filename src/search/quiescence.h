// Quiescence search: captures, evasions and the first plies of quiet checks
// below the horizon of the main search.
#pragma once

#include <cstdint>

#include "board/attacks.h"
#include "board/board.h"
#include "board/movegen.h"
#include "search/hash_table.h"
#include "search/thread_record.h"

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

// Counts the node itself and applies the draw tests, then searches it.
int enter_quiescence(board_state& board, int alpha, int beta, int q, int height, std::uint16_t* pv,
                     search_thread_record& thread);

int quiescence_search(board_state& board, int alpha, int beta, int q, int height, std::uint16_t* pv,
                      search_thread_record& thread);

// Fifty-move and repetition draw of the position (a clock of 100 with the
// side to move mated is no draw).
bool search_draw(const board_state& board);
