#include "search/params.h"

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

namespace {

constexpr double ln_2 = 0.693147180559945309417232121458176568;

// The natural logarithm of n >= 1: halved into [1, 2), then
// 2 atanh((x - 1) / (x + 1)) by its series. Exact to a few units in the
// last place, where the table needs far less (see below); evaluated by the
// compiler, so that no platform's maths library takes part.
constexpr double ln_of(int n) {
  double x = static_cast<double>(n);
  int halvings = 0;
  while (x >= 2.0) {
    x /= 2.0;
    ++halvings;
  }
  const double t = (x - 1.0) / (x + 1.0);
  double power = t;
  double sum = 0.0;
  for (int k = 1; k < 64; k += 2) {
    sum += power / k;
    power *= t * t;
  }
  return 2.0 * sum + halvings * ln_2;
}

// The reduction is floor(ln d x ln m / 3) where that is at least 1. No
// product over the table comes nearer than 3.8e-5 to a whole number
// (d 39, m 60), so an error of a few units in the last place never moves
// a floor: every platform gets the same table, equal to the one computed
// with std::log (a test checks every entry).
constexpr reduction_table_type make_reduction_table() {
  reduction_table_type table{};
  for (int d = 1; d < 64; d++)
    for (int m = 1; m < 64; m++) {
      const double x = ln_of(d) * ln_of(m) * (1.0 / 3.0);
      table[d][m] = x >= 1.0 ? static_cast<int>(x) : 0;
    }
  return table;
}

}  // namespace

constexpr reduction_table_type reduction_table = make_reduction_table();

void search_setup(const search_options_record& options) {
  null_move_enabled = options.null_move != pruning_never;
  null_move_fail_high = options.null_move == pruning_when_tested;
  null_reduction = options.null_reduction;
  verification_enabled = options.verification != pruning_never;
  verification_endgame = options.verification == pruning_when_tested;
  verification_reduction = options.verification_reduction;
  history_reductions = options.history_pruning;
  history_threshold = (options.history_threshold * ratio_full + 50) / 100;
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
