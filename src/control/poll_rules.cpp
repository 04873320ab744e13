/*
 * Turns a search's poll into a decision: go on, or leave by throwing search_abort. On the main
 * thread poll_report refreshes the thread's clock first, and poll_limits then gathers that clock,
 * the shared limits and the stop state into plain facts for time_poll. Workers skip both and look
 * only at their stop flag and the node total.
 */
#include "control/poll_rules.h"

#include "control/report.h"
#include "control/search_state.h"
#include "control/time_manager.h"

void poll_report(search_thread_record& part) {
  thread_record& thread = record_of(part);
  status_update(thread);
  if (part.index == 0 && thread.time >= thread.last_report_time + 1.0) {
    // Counts from this report, not from a fixed grid: a poll at 4.3 s after a report at 3.2 s
    // prints once and sets the next for 5.3 s.
    thread.last_report_time = thread.time;
    // The same two lines as at the end of a search, once a second.
    report_status();
  }
}

void poll_limits(search_thread_record& part) {
  thread_record& thread = record_of(part);
  const root_state_record& root = thread.root;
  poll_facts facts;
  facts.armed = thread.abort_armed.load(std::memory_order_relaxed);
  facts.stop = part.stop.load(std::memory_order_relaxed);
  facts.infinite = search_limits.infinite.load(std::memory_order_relaxed);
  facts.has_depth_limit = search_limits.has_depth_limit;
  facts.max_depth = search_limits.max_depth;
  facts.depth = root.depth;
  facts.has_time_limit = search_limits.has_time_limit;
  // The time of the last status_update, not a fresh clock reading, so poll_report has to run
  // first.
  facts.elapsed = thread.time;
  facts.time_planned = search_limits.time_planned;
  facts.time_max = search_limits.time_max;
  facts.score_dropped = stop_state.score_dropped != 0;
  facts.score_dropped_before = stop_state.score_dropped_before != 0;
  facts.current_move_index = root.current_move_index;
  facts.nodes = nodes_total();
  facts.node_limit = search_limits.node_limit;
  facts.limit_reached = stop_state.limit_reached != 0;
  // Only the main thread answers for the search before its first line.
  facts.root_has_move = part.index == 0 && root.list.count > 0;

  const poll_verdict verdict = time_poll(facts);
  // Stored before the early return, because the next poll hands it back to time_poll as a fact.
  stop_state.limit_reached = verdict.limit_reached;
  if (!verdict.abort) return;
  pv_line_record& line = thread.lines[0];
  // A line that already holds a move is kept; otherwise the first root move becomes a one-move
  // variation.
  if (verdict.answer_first_move && line.move == no_move) {
    line.move = root.list.moves[0];
    line.pv[0] = root.list.moves[0];
    line.pv[1] = no_move;
  }
  throw search_abort{};
}

void poll_worker(search_thread_record& thread) {
  search_poll_stop_only(thread);
  if (time_worker_abort(search_limits.infinite.load(std::memory_order_relaxed), nodes_total(),
                        search_limits.node_limit))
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
