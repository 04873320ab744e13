#include "protocol/best_move.h"

#include "base/services.h"
#include "board/move_text.h"
#include "control/report.h"
#include "control/search_state.h"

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

void report_best_move() {
  if (search_limits.quiet) return;
  report_status_lines();

  const pv_line_record& line = threads[best_move_thread()].lines[0];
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
