#include "control/time_manager.h"

#include <climits>

#include "board/movegen.h"
#include "search/thread_record.h"

stop_state_record stop_state;

time_allocation time_allocate(const time_clock_record& clock) {
  time_allocation limits;
  if (clock.has_movetime) {
    // A negative move time cannot be met any better than a zero one.
    const double movetime = clock.movetime < 0.0 ? 0.0 : clock.movetime;
    limits.has_time_limit = true;
    limits.time_planned = movetime_planned_factor * movetime;
    limits.time_max = movetime;
    return limits;
  }
  if (!clock.has_clock) return limits;
  // A clock already run out still asks for a move, at once.
  const double left = clock.clock < 0.0 ? 0.0 : clock.clock;
  const int moves_to_go =
      clock.moves_to_go >= 1 && clock.moves_to_go <= moves_to_go_horizon ? clock.moves_to_go : moves_to_go_horizon;
  double available = left * clock_usable_share - clock.move_overhead;
  if (!(available >= 0.0)) available = 0.0;
  const double increment = clock.increment >= 0.0 ? clock.increment : 0.0;
  const double total = (moves_to_go - 1) * increment + available;
  const double allotted = total / moves_to_go * (clock.ponder ? ponder_time_factor : 1.0);
  limits.time_planned = allotted <= available ? allotted : available;
  const double share = total * time_max_share_of_total;
  const double most = limits.time_planned >= share ? limits.time_planned : share;
  limits.time_max = most <= available ? most : available;
  limits.has_time_limit = true;
  return limits;
}

int time_depth_limit(int depth, int mate, int fixed_depth) {
  if (fixed_depth > 0) return fixed_depth;
  if (depth >= 0) return depth;
  if (mate >= 0) {
    long long plies = 2LL * mate - 1;
    // mate 0 gives -1 plies, still a limit in force: the search ends after
    // its first iteration, exactly as with a limit of 0. Returning -1 here
    // would mean "no limit" and search until stopped.
    if (plies < 0) plies = 0;
    return plies > INT_MAX ? INT_MAX : static_cast<int>(plies);
  }
  return -1;
}

std::uint64_t time_node_limit(bool has_nodes, std::int64_t nodes) {
  if (!has_nodes) return 0;
  return nodes < 1 ? 1 : static_cast<std::uint64_t>(nodes);
}

int time_root_depth_limit(int depth_limit, int legal_count) {
  return legal_count < 2 ? forced_move_depth : depth_limit;
}

std::uint64_t time_capped_node_limit(std::uint64_t asked, std::uint64_t cap) {
  if (cap == 0) return asked;
  return asked == 0 || asked > cap ? cap : asked;
}

int time_capped_depth_limit(int asked, int cap) {
  if (cap <= 0) return asked;
  return asked < 0 || asked > cap ? cap : asked;
}

int search_poll_interval(bool has_time_limit, double time_max, std::uint64_t node_limit) {
  // A limit below the interval is checked when it is reached.
  if (node_limit != 0 && node_limit < static_cast<std::uint64_t>(node_limit_poll_nodes))
    return static_cast<int>(node_limit);
  if (node_limit != 0 || (has_time_limit && time_max < short_time_max_seconds)) return node_limit_poll_nodes;
  return poll_interval_nodes;
}

bool time_clear_best(int move_count, int best_score, int second_score) {
  return move_count > 1 && second_score + clear_best_margin < best_score;
}

bool time_score_dropped(int value, int previous_value) { return value < previous_value - score_drop_margin; }

poll_verdict time_poll(const poll_facts& facts) {
  poll_verdict verdict;
  // Limits reached: noted even when they cannot end the search yet.
  bool reached = facts.limit_reached;
  if (facts.has_depth_limit && facts.depth > facts.max_depth) reached = true;
  if (facts.has_time_limit) {
    if (facts.elapsed >= facts.time_max) reached = true;
    if (facts.elapsed >= facts.time_planned && !facts.score_dropped && !facts.score_dropped_before &&
        facts.current_move_index == 0)
      reached = true;
  }
  if (node_limit_reached(facts.nodes, facts.node_limit)) reached = true;
  verdict.limit_reached = reached;

  // The abort once the first line is complete.
  if (facts.armed) {
    verdict.abort = facts.stop || (reached && !facts.infinite);
    return verdict;
  }
  // The first iteration normally ends within a few hundred nodes, before the
  // abort is armed. Only a board no game reaches (dozens of men en prise)
  // keeps it going for seconds; there a stop or the hard time limit must
  // still end the search, answering the first root move.
  const bool bounded = !facts.infinite;
  const bool out_of_time = bounded && facts.has_time_limit && facts.elapsed >= facts.time_max;
  const bool out_of_nodes = bounded && node_limit_reached(facts.nodes, facts.node_limit);
  if ((facts.stop || out_of_time || out_of_nodes) && facts.root_has_move) {
    verdict.abort = true;
    verdict.answer_first_move = true;
  }
  return verdict;
}

line_verdict time_after_line(const line_facts& facts) {
  line_verdict verdict;
  bool reached = facts.limit_reached;
  // The depth limit after the last line; the planned time, shortened for a
  // clear best move or a stable search, unless the score just dropped.
  if (facts.has_depth_limit && facts.last_line && facts.max_depth <= facts.depth) reached = true;
  if (facts.has_time_limit) {
    const double planned = facts.time_planned;
    if (facts.elapsed >= planned && !facts.score_dropped_before) reached = true;
    if (facts.elapsed >= clear_best_time_share * planned && facts.clear_best) reached = true;
    if (facts.elapsed >= stable_time_share * planned && !facts.score_dropped_before && !facts.best_changed)
      reached = true;
  }
  verdict.limit_reached = reached;
  verdict.stop = facts.stop || (reached && !facts.infinite);
  return verdict;
}

void stop_state_clear() { stop_state = stop_state_record{}; }

void time_line_started(int k) {
  // Only the best line can show the root in trouble, so its flags carry
  // through the weaker lines of the same depth.
  if (k == 0) stop_state.score_dropped = false;
  stop_state.best_changed = false;
}

void time_best_changed() {
  stop_state.best_changed = true;
  stop_state.clear_best = false;
  stop_state.limit_reached = false;
}

void time_best_line(int k, int depth, int value) {
  // Only the best line's fall in score means the root is in trouble; a
  // weaker second line always scores lower.
  if (k != 0 || depth <= 1) return;
  if (time_score_dropped(value, stop_state.previous_value)) {
    stop_state.score_dropped = true;
    stop_state.clear_best = false;
    stop_state.limit_reached = false;
  } else {
    stop_state.score_dropped = false;
  }
}

bool time_line_completed(int k, const move_list& root, int best_value, line_facts facts) {
  // Depth 1 decides whether the best move is clear; later depths carry the
  // score drop of the best line over to the next.
  if (facts.depth == 1) {
    const int second = root.count > 1 ? root.scores[1] : 0;
    stop_state.clear_best = time_clear_best(root.count, root.scores[0], second);
  } else if (k == 0) {
    stop_state.score_dropped_before = stop_state.score_dropped;
    stop_state.score_dropped = false;
  }
  stop_state.previous_value = best_value;

  facts.clear_best = stop_state.clear_best != 0;
  facts.score_dropped_before = stop_state.score_dropped_before != 0;
  facts.best_changed = stop_state.best_changed != 0;
  facts.limit_reached = stop_state.limit_reached != 0;
  const line_verdict verdict = time_after_line(facts);
  stop_state.limit_reached = verdict.limit_reached;
  return verdict.stop;
}
