// When a search stops: the time a move may take from the clock, the depth
// and node limits, the soft stops after a line of the iterative deepening,
// and the hard stop at a poll. Each rule is a pure function of plain
// values; the stop state below is what the main thread's search has shown
// so far that the rules weigh.
#pragma once

#include <cstdint>

struct move_list;

// The allocation from the clock.
constexpr double clock_usable_share = 0.95;      // of the clock left, before the reserve is taken off
constexpr int moves_to_go_horizon = 30;          // moves the clock is shared over, at most and by default
constexpr double ponder_time_factor = 1.25;      // planned time with Ponder on: the opponent's time helps
constexpr double time_max_share_of_total = 0.5;  // the hard limit may reach this share of the time to the control
// With a fixed move time, planned (and so every soft stop) lies far beyond
// the hard limit: the whole move time is used.
constexpr double movetime_planned_factor = 5.0;

// The soft stops after a line.
constexpr int clear_best_margin = 149;         // depth 1 best this far ahead: a clear best move
constexpr int score_drop_margin = 49;          // a best line falling by more: the score dropped
constexpr double clear_best_time_share = 0.2;  // of the planned time, enough for a clear best
constexpr double stable_time_share = 0.6;      // enough when neither score nor best move moved

// A root with a single legal move (or none) is searched this deep at most:
// the answer is forced, a few plies give its line and score.
constexpr int forced_move_depth = 4;

// Nodes between two polls of each thread while a node limit is in force (a
// limit is overshot by at most about this many nodes per thread), or while
// the hard time limit is below short_time_max_seconds: at bullet the
// default interval is several milliseconds of a reserve of a few dozen.
constexpr int node_limit_poll_nodes = 1000;
constexpr double short_time_max_seconds = 1.0;

// What the clock gives the side to move. Seconds; a value that was not
// given has its flag false (a negative clock that was given is a clock run
// out, not "no clock").
struct time_clock_record {
  bool has_movetime = false;
  double movetime = 0.0;
  bool has_clock = false;
  double clock = 0.0;
  double increment = -1.0;     // below zero: none
  int moves_to_go = -1;        // outside 1..moves_to_go_horizon: the horizon
  bool ponder = false;         // pondering is on: part of the thinking is done on the opponent's time
  double move_overhead = 0.0;  // the reserve kept back from the clock
};

struct time_allocation {
  bool has_time_limit = false;
  double time_planned = 0.0;  // the soft limit the stops after a line weigh
  double time_max = 0.0;      // the hard limit, never passed by more than a poll
};

// The time limits of one move: a move time is the hard limit itself (never
// below zero); a clock gives clock x clock_usable_share - reserve as all that
// is available, shared over the moves to go with the increments to come,
// and the hard limit up to half of that total. No clock and no move time:
// no time limit.
time_allocation time_allocate(const time_clock_record& clock);

// The depth limit from a search's depth and mate counts (below zero: not
// given) and a depth fixed for every search (0: none), which wins: mate N
// is 2N - 1 plies; a limit below one still ends after the first iteration.
// Returns -1 for no limit.
int time_depth_limit(int depth, int mate, int fixed_depth);

// The node limit of a go: 0 for none; a given count below 1 still limits,
// to a single node.
std::uint64_t time_node_limit(bool has_nodes, std::int64_t nodes);

// The depth limit a search runs under, from the one asked for (-1: none)
// and the legal moves of its root: a root with fewer than two (a forced
// move, or none) stops after forced_move_depth whatever was asked.
int time_root_depth_limit(int depth_limit, int legal_count);

// A limit asked for under a cap (a playing level's): the tighter of the
// two. For nodes 0 means none; for depths below zero means none, and a cap
// of 0 or less is no cap.
std::uint64_t time_capped_node_limit(std::uint64_t asked, std::uint64_t cap);
int time_capped_depth_limit(int asked, int cap);

// The node-limit stop rule: a limit (0 means none) is reached once the
// nodes of all threads together come to it.
constexpr bool node_limit_reached(std::uint64_t nodes_all_threads, std::uint64_t limit) {
  return limit != 0 && nodes_all_threads >= limit;
}

// A worker's hard rule at its poll, its stop flag apart: the node limit of
// all threads reached, unless the search is infinite.
constexpr bool time_worker_abort(bool infinite, std::uint64_t nodes_all_threads, std::uint64_t node_limit) {
  return !infinite && node_limit_reached(nodes_all_threads, node_limit);
}

// The poll interval of a search (every thread) under its limits: the
// default poll_interval_nodes, node_limit_poll_nodes under a node limit or
// a short hard time limit, and a node limit smaller still when it is.
int search_poll_interval(bool has_time_limit, double time_max, std::uint64_t node_limit);

// Depth 1 shows a clear best move when the second best is more than
// clear_best_margin behind (scores of the sorted root list).
bool time_clear_best(int move_count, int best_score, int second_score);

// The best line's value fell so far below the previous depth's that the
// search should not stop on its plan.
bool time_score_dropped(int value, int previous_value);

// What a poll weighs: the search's limits and where its root stands.
struct poll_facts {
  bool armed = false;     // the first line is complete: an abort loses nothing
  bool stop = false;      // the owner asked the search to end
  bool infinite = false;  // pondering or infinite: limits are noted, not acted on
  bool has_depth_limit = false;
  int max_depth = 0;
  int depth = 0;  // the iteration being searched
  bool has_time_limit = false;
  double elapsed = 0.0;
  double time_planned = 0.0;
  double time_max = 0.0;
  bool score_dropped = false;
  bool score_dropped_before = false;
  int current_move_index = 0;  // of the root move being searched
  std::uint64_t nodes = 0;     // of all threads
  std::uint64_t node_limit = 0;
  bool limit_reached = false;  // already noted before this poll
  bool root_has_move = false;
};

struct poll_verdict {
  bool limit_reached = false;  // noted now or before
  bool abort = false;
  // The abort comes before any line holds a move: answer the first root move.
  bool answer_first_move = false;
};

// The hard rule of the main thread's poll. Notes a reached limit: a depth
// beyond the limit, the maximum time, the planned time while the first
// root move of a calm root is searched, the node limit. Aborts once the
// first line is complete on stop or a noted limit (not while infinite);
// before that, only a first iteration that runs far too long is cut: on
// stop, the maximum time or the node limit, when the root has a move.
poll_verdict time_poll(const poll_facts& facts);

// What the stop after a line weighs.
struct line_facts {
  int depth = 0;
  bool last_line = false;  // the last line of its depth
  bool has_depth_limit = false;
  int max_depth = 0;
  bool has_time_limit = false;
  double elapsed = 0.0;
  double time_planned = 0.0;
  bool clear_best = false;
  bool score_dropped_before = false;
  bool best_changed = false;
  bool stop = false;
  bool infinite = false;
  bool limit_reached = false;  // already noted before
};

struct line_verdict {
  bool limit_reached = false;  // noted now or before
  bool stop = false;           // the search ends after this line
};

// The soft rules after a line: the depth limit after the depth's last
// line; the planned time unless the score dropped at the depth before, a
// fifth of it for a clear best move, three fifths when neither score nor
// best move moved. The search ends on stop, or on a noted limit when not
// infinite.
line_verdict time_after_line(const line_facts& facts);

// What the main thread's search has shown so far that the rules weigh;
// one per search, cleared at every go.
struct stop_state_record {
  bool limit_reached = false;         // a limit was noted: stop at the next chance
  bool clear_best = false;            // depth 1 found a move far ahead of the rest
  bool score_dropped = false;         // the best line of this depth fell
  bool score_dropped_before = false;  // ... of the depth completed before
  bool best_changed = false;          // a later root move took the lead in this line
  int previous_value = 0;             // the best line's value at the last line completed
};

extern stop_state_record stop_state;

// Clears the stop state (done at every go).
void stop_state_clear();

// Line k of a depth starts: the best line starts with no drop of its own,
// every line with its best move unchanged.
void time_line_started(int k);

// A root move after the first took the lead: its search deserves the time
// a noted limit or a clear best would cut short.
void time_best_changed();

// Line k of the given depth has a new best value: a fall of the best line
// (from depth 2 on) cancels a clear best and a noted limit.
void time_best_line(int k, int depth, int value);

// Line k of depth facts.depth is complete, with the root list sorted by
// its scores and best_value the best line's value: the clear-best and
// score-drop facts of the depth, then the soft rules on facts (whose stop
// state fields are taken from the stop state here). True when the search
// ends.
bool time_line_completed(int k, const move_list& root, int best_value, line_facts facts);
