/*
 * Feeds what a finished node learned into the move-ordering memory: a quiet best move updates
 * killers and history, a cut updates the hit and try counts.
 */
#include "search/history.h"

void ordering_reset(ordering_record& memory) {
  for (int h = 0; h < max_search_plies; h++) memory.killers[h][0] = memory.killers[h][1] = 0;
  for (int i = 0; i < history_size; i++) {
    memory.history[i] = 0;
    // Starting at 1 of 1 keeps the divisor nonzero and rates an untried move at the full ratio.
    memory.cut_hits[i] = 1;
    memory.cut_tries[i] = 1;
  }
}

void record_best_move(const board_state& board, int move, int depth, int height, ordering_record& memory) {
  if (!move_is_quiet(board, move)) return;
  std::uint16_t* killers = memory.killers[height];
  // A repeated first killer must not shift down, or both slots would hold the same move.
  if (killers[0] != move) {
    killers[1] = killers[0];
    killers[0] = static_cast<std::uint16_t>(move);
  }
  std::uint16_t* history = memory.history;
  const int i = history_index(board, move);
  const int raised = history[i] + depth * depth;
  history[i] = static_cast<std::uint16_t>(raised);
  // Rounding up keeps a nonzero score nonzero: 16380 + 36 = 16416 becomes 8208, while 1 stays 1.
  if (raised >= history_halving_score)
    for (int j = 0; j < history_size; j++) history[j] = static_cast<std::uint16_t>((history[j] + 1) / 2);
}

namespace {

inline void count_try(int i, bool hit, ordering_record& memory) {
  std::uint16_t& tries = memory.cut_tries[i];
  std::uint16_t& hits = memory.cut_hits[i];
  if (hit) hits++;
  tries++;
  if (tries > cut_tries_most) {
    tries = static_cast<std::uint16_t>((tries + 1) / 2);
    hits = static_cast<std::uint16_t>((hits + 1) / 2);
  }
}

}  // namespace

void record_cut(const board_state& board, const std::uint16_t* searched, int searched_count, int cut_move,
                ordering_record& memory) {
  for (int k = 0; k < searched_count; k++) {
    const int m = searched[k];
    // Stopping here keeps the cutting move from also counting as a miss.
    if (m == cut_move) break;
    if (move_is_quiet(board, m)) count_try(history_index(board, m), false, memory);
  }
  if (move_is_quiet(board, cut_move)) count_try(history_index(board, cut_move), true, memory);
}
