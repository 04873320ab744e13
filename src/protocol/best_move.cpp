#include "protocol/best_move.h"

#include "base/services.h"
#include "board/move_text.h"
#include "control/playing_level.h"
#include "control/report.h"
#include "control/search_state.h"
#include "protocol/options.h"

#include <cstring>

int best_move_thread() {
  int chosen = 0;
  // A line whose first move failed low and whose re-search did not finish
  // is worth less than an exact line of the same depth.
  auto reached = [](const pv_line_record& line) { return line.depth - (line.bound == bound_upper_line ? 1 : 0); };
  for (int t = 1; t < thread_count; ++t) {
    const pv_line_record& best = threads[chosen].lines[0];
    const pv_line_record& line = threads[t].lines[0];
    if (reached(line) > reached(best) || (reached(line) == reached(best) && line.value > best.value)) chosen = t;
  }
  return chosen;
}

namespace {

// The seed of a session whose "Random Seed" is 0: read once from the clock.
std::uint64_t clock_seed() {
  static std::uint64_t seed = 0;
  if (seed == 0) {
    const double now = now_real();
    std::memcpy(&seed, &now, sizeof seed);
    seed |= 1;
  }
  return seed;
}

// The line a limited level plays: one of the main thread's lines, chosen
// best first by their values.
const pv_line_record& level_line(const level_record& level) {
  const pv_line_record* lines[max_lines];
  int values[max_lines];
  int count = 0;
  const int wanted = search_limits.multipv + 1;
  for (int k = 0; k < wanted && k < max_lines; ++k) {
    const pv_line_record& line = threads[0].lines[k];
    if (line.move == 0) continue;
    int i = count++;
    while (i > 0 && values[i - 1] < line.value) {
      values[i] = values[i - 1];
      lines[i] = lines[i - 1];
      --i;
    }
    values[i] = line.value;
    lines[i] = &line;
  }
  if (count == 0) return threads[0].lines[0];
  const int option_seed = options_read().random_seed;
  const std::uint64_t session_seed = option_seed != 0 ? static_cast<std::uint64_t>(option_seed) : clock_seed();
  return *lines[level_pick_line(values, count, level, level_seed(session_seed, search_limits.board.hash_key))];
}

}  // namespace

void report_best_move(const level_record& level) {
  if (search_limits.quiet) return;
  report_status();

  const pv_line_record& line = level.active ? level_line(level) : threads[best_move_thread()].lines[0];
  char best[8];
  char ponder[8];
  // The protocol's null move when the root has no legal move to play.
  if (line.move == 0) {
    send_line("bestmove 0000");
    return;
  }
  board_move_text(search_limits.board, line.move, best);
  const int second = line.pv[0] == line.move ? line.pv[1] : 0;
  if (second != no_move && second != null_move) {
    board_move_text(search_limits.board, second, ponder);
    send_line("bestmove %s ponder %s", best, ponder);
  } else {
    send_line("bestmove %s", best);
  }
}
