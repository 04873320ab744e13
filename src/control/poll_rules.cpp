#include "control/poll_rules.h"

#include "control/report.h"
#include "control/search_state.h"

namespace {

// The first iteration normally ends within a few hundred nodes, before the
// abort is armed. Only a board no game reaches (dozens of men en prise) keeps
// it going for seconds; there a stop or the hard time limit must still end
// the search, answering the first root move if no line holds a move yet.
void abort_first_iteration(const root_state_record& root) {
  const bool stopped = search_thread[0].stop.load(std::memory_order_relaxed) != 0;
  const bool bounded = search_limits.infinite.load(std::memory_order_relaxed) == 0;
  const bool out_of_time = bounded && search_limits.has_time_limit && search_status[0].time >= search_limits.time_max;
  const bool out_of_nodes = bounded && node_limit_reached(nodes_total(), search_limits.node_limit);
  if ((!stopped && !out_of_time && !out_of_nodes) || root.list.count == 0) return;
  pv_line_record& line = pv_line[0][0];
  if (line.move == no_move) {
    line.move = root.list.moves[0];
    line.pv[0] = root.list.moves[0];
    line.pv[1] = no_move;
  }
  throw search_abort{};
}

}  // namespace

void poll_report(int thread) {
  status_update(thread);
  search_status_record& status = search_status[thread];
  if (thread == 0 && status.time >= status.last_report_time + 1.0) {
    status.last_report_time = status.time;
    // The same two lines as at the end of a search, once a second.
    report_status_lines();
  }
}

void poll_limits(int thread) {
  const search_status_record& status = search_status[thread];
  root_state_record& root = root_state[thread];

  // Limits reached: noted even when they cannot end the search yet.
  if (search_limits.has_depth_limit && root.depth > search_limits.max_depth) root.limit_reached = 1;
  if (search_limits.has_time_limit) {
    double elapsed = status.time;
    if (elapsed >= search_limits.time_max) root.limit_reached = 1;
    if (elapsed >= search_limits.time_planned && root.score_dropped == 0 && root.score_dropped_before == 0 &&
        root.current_move_index == 0)
      root.limit_reached = 1;
  }
  if (node_limit_reached(nodes_total(), search_limits.node_limit)) root.limit_reached = 1;

  // The abort: only once the first line is complete, except for the rescue
  // of a first iteration that runs far too long.
  if (status.abort_armed.load(std::memory_order_relaxed) == 0) {
    if (thread == 0) abort_first_iteration(root);
    return;
  }
  if (search_thread[thread].stop.load(std::memory_order_relaxed) != 0) throw search_abort{};
  if (root.limit_reached && search_limits.infinite.load(std::memory_order_relaxed) == 0) throw search_abort{};
}

void poll_worker(int thread) {
  search_poll_stop_only(thread);
  if (search_limits.infinite.load(std::memory_order_relaxed) == 0 &&
      node_limit_reached(nodes_total(), search_limits.node_limit))
    throw search_abort{};
}

void poll_without_input(int thread) {
  if (thread != 0) {
    poll_worker(thread);
    return;
  }
  poll_report(0);
  poll_limits(0);
}
