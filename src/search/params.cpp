#include "search/params.h"

#include <cmath>

#include "search/hash_table.h"
#include "search/move_picker.h"
#include "search/move_sort.h"
#include "search/thread_record.h"

bool null_move_enabled;
bool null_move_fail_high;
int null_reduction;
bool verification_enabled;
bool verification_endgame;
int verification_reduction;
bool history_reductions;
int history_threshold;
bool futility_pruning;
int futility_margin;
int extended_futility_margin;
bool delta_pruning;
int delta_margin;
int quiescence_check_plies;

int reduction_table[64][64];

void build_reduction_table() {
  for (int d = 0; d < 64; d++)
    for (int m = 0; m < 64; m++) {
      int r = 0;
      if (d > 0 && m > 0) {
        double x = std::log(static_cast<double>(d)) * std::log(static_cast<double>(m)) * (1.0 / 3.0);
        if (x >= 1.0) r = static_cast<int>(std::floor(x));
      }
      reduction_table[d][m] = r;
    }
}

void search_setup(const search_options_record& options) {
  null_move_enabled = options.null_move != pruning_never;
  null_move_fail_high = options.null_move == pruning_when_tested;
  null_reduction = options.null_reduction;
  verification_enabled = options.verification != pruning_never;
  verification_endgame = options.verification == pruning_when_tested;
  verification_reduction = options.verification_reduction;
  history_reductions = options.history_pruning;
  history_threshold = (options.history_threshold * ratio_full + 50) / 100;
  build_reduction_table();
  futility_pruning = options.futility_pruning;
  futility_margin = options.futility_margin;
  extended_futility_margin = options.extended_futility_margin;
  delta_pruning = options.delta_pruning;
  delta_margin = options.delta_margin;
  quiescence_check_plies = options.quiescence_check_plies;
}

void root_order(move_list& list, const board_state& board, search_thread_record& thread) {
  for (int i = 0; i < list.count; i++) {
    const int m = list.moves[i];
    list.scores[i] = static_cast<std::int16_t>(-((m & 4095) * 4 + ((m >> 12) & 3)));
  }
  sort_moves(list);
  hash_entry hit;
  const int hash_move = hash_probe(board.hash_key, hit) ? hit.move : 0;
  score_moves(list, board, 0, hash_move, thread.ordering);
  sort_moves(list);
}

void search_setup_thread(move_list& list, const board_state& board, search_thread_record& thread) {
  thread.check_plies = quiescence_check_plies;
  thread.check_ply_limit = 1 - quiescence_check_plies;
  root_order(list, board, thread);
}
