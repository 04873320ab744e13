#include "protocol/best_move.h"

#include "base/services.h"
#include "board/move_text.h"
#include "control/search_state.h"
#include "search/hash_table.h"

int best_move_thread() {
  int chosen = 0;
  // A line whose first move failed low and whose re-search did not finish
  // is worth less than an exact line of the same depth.
  auto reached = [](const pv_line_record& line) {
    return line.depth - (line.bound == bound_upper_line ? 1 : 0);
  };
  for (int t = 1; t < thread_count; ++t) {
    const pv_line_record& best = pv_line[chosen][0];
    const pv_line_record& line = pv_line[t][0];
    if (reached(line) > reached(best) ||
        (reached(line) == reached(best) && line.value > best.value))
      chosen = t;
  }
  return chosen;
}

void report_best_move() {
  if (search_limits.quiet) return;
  const search_status_record& main_status = search_status[0];
  send_line("info time %.0f nodes %lld nps %.0f cpuload %.0f", main_status.time * 1000,
            static_cast<long long>(nodes_total()), speed_total(), main_status.cpu_load * 1000);
  send_line("info hashfull %.0f", hash_fill_permille());

  const pv_line_record& line = pv_line[best_move_thread()][0];
  char best[8];
  char ponder[8];
  // The protocol's null move when the root has no legal move to play.
  if (line.move == 0) {
    send_line("bestmove 0000");
    return;
  }
  board_move_text(search_limits.board, line.move, best);
  const int second = line.pv[0] == line.move ? line.pv[1] : 0;
  if (second != 0 && second != 11) {
    board_move_text(search_limits.board, second, ponder);
    send_line("bestmove %s ponder %s", best, ponder);
  } else {
    send_line("bestmove %s", best);
  }
}
