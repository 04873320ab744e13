#include "control/poll_rules.h"

#include "control/report.h"
#include "control/search_state.h"

namespace {

// The first iteration normally ends within a few hundred nodes, before the
// abort is armed. Only a board no game reaches (dozens of men en prise) keeps
// it going for seconds; there a stop or the hard time limit must still end
// the search, answering the first root move if no line holds a move yet.
void abort_first_iteration(thread_record& main) {
  const root_state_record& root = main.root;
  const bool stopped = main.search.stop.load(std::memory_order_relaxed) != 0;
  const bool bounded = search_limits.infinite.load(std::memory_order_relaxed) == 0;
  const bool out_of_time = bounded && search_limits.has_time_limit && main.time >= search_limits.time_max;
  const bool out_of_nodes = bounded && node_limit_reached(nodes_total(), search_limits.node_limit);
  if ((!stopped && !out_of_time && !out_of_nodes) || root.list.count == 0) return;
  pv_line_record& line = main.lines[0];
  if (line.move == no_move) {
    line.move = root.list.moves[0];
    line.pv[0] = root.list.moves[0];
    line.pv[1] = no_move;
  }
  throw search_abort{};
}

}  // namespace

void poll_report(search_thread_record& part) {
  thread_record& thread = record_of(part);
  status_update(thread);
  if (part.index == 0 && thread.time >= thread.last_report_time + 1.0) {
    thread.last_report_time = thread.time;
    // The same two lines as at the end of a search, once a second.
    report_status_lines();
  }
}

void poll_limits(search_thread_record& part) {
  thread_record& thread = record_of(part);
  root_state_record& root = thread.root;

  // Limits reached: noted even when they cannot end the search yet.
  if (search_limits.has_depth_limit && root.depth > search_limits.max_depth) root.limit_reached = 1;
  if (search_limits.has_time_limit) {
    double elapsed = thread.time;
    if (elapsed >= search_limits.time_max) root.limit_reached = 1;
    if (elapsed >= search_limits.time_planned && root.score_dropped == 0 && root.score_dropped_before == 0 &&
        root.current_move_index == 0)
      root.limit_reached = 1;
  }
  if (node_limit_reached(nodes_total(), search_limits.node_limit)) root.limit_reached = 1;

  // The abort: only once the first line is complete, except for the rescue
  // of a first iteration that runs far too long.
  if (thread.abort_armed.load(std::memory_order_relaxed) == 0) {
    if (part.index == 0) abort_first_iteration(thread);
    return;
  }
  if (part.stop.load(std::memory_order_relaxed) != 0) throw search_abort{};
  if (root.limit_reached && search_limits.infinite.load(std::memory_order_relaxed) == 0) throw search_abort{};
}

void poll_worker(search_thread_record& thread) {
  search_poll_stop_only(thread);
  if (search_limits.infinite.load(std::memory_order_relaxed) == 0 &&
      node_limit_reached(nodes_total(), search_limits.node_limit))
    throw search_abort{};
}

void poll_without_input(search_thread_record& thread) {
  if (thread.index != 0) {
    poll_worker(thread);
    return;
  }
  poll_report(thread);
  poll_limits(thread);
}
