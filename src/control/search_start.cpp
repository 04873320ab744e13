#include "control/search_start.h"

#include "control/iterate.h"
#include "control/report.h"
#include "control/search_state.h"
#include "control/tablebase_root.h"
#include "control/time_manager.h"
#include "control/workers.h"
#include "search/hash_table.h"

namespace {

// Limits, root and result lines for the request; returns the count of legal
// moves of the root, whatever the request narrowed it to.
int prepare(const search_request& request) {
  search_reset();
  search_limits.start_time = request.start_time;
  if (request.depth_limit >= 0) {
    search_limits.has_depth_limit = true;
    search_limits.max_depth = request.depth_limit;
  }
  search_limits.has_time_limit = request.has_time_limit;
  search_limits.time_planned = request.time_planned;
  search_limits.time_max = request.time_max;
  search_limit_nodes(request.node_limit);
  if (request.infinite) search_limits.infinite.store(true, std::memory_order_relaxed);
  search_limits.quiet = request.quiet;

  report_lines_clear();
  search_limits.multipv = request.lines - 1;
  for (thread_record& thread : threads) thread.pv_index = 0;

  move_list& root_moves = search_limits.root_moves;
  list_legal(search_limits.board, root_moves);
  const int legal_count = root_moves.count;
  if (request.root_moves != nullptr) root_moves = *request.root_moves;
  return legal_count;
}

}  // namespace

void search_start(const search_request& request) {
  const int legal_count = prepare(request);
  tablebase_configure(request.tablebase);
  root_tablebase_rank(search_limits.board, search_limits.root_moves);
  if (search_limits.multipv >= search_limits.root_moves.count)
    search_limits.multipv = search_limits.root_moves.count - 1;
  // A root the caller narrowed to one move is analysed as deep as asked.
  const int depth_limit =
      time_root_depth_limit(search_limits.has_depth_limit ? search_limits.max_depth : -1, legal_count);
  search_limits.has_depth_limit = depth_limit >= 0;
  search_limits.max_depth = depth_limit >= 0 ? depth_limit : 0;
  hash_new_search();
  // Shared by every thread and read-only while they search: set once here.
  search_setup(request.options);
  workers_wake();
  iterate(threads[0]);
  workers_stop();
  // Final statistics of every thread, now that all have stopped.
  for (int t = 0; t < thread_count; ++t) status_update(threads[t]);
}

void search_answer(const search_request& request, int move) {
  prepare(request);
  // No search runs: the report shows no time rather than the clock of the
  // previous search.
  thread_record& main = threads[0];
  main.timer = search_timer{};
  pv_line_record& line = main.lines[0];
  line.move = move;
  line.value = 1;
  line.bound = bound_exact_line;
  line.depth = 1;
  line.pv[0] = static_cast<std::uint16_t>(move);
  line.pv[1] = no_move;
  report_pv(main);
}
