// The time manager's rules as tables of plain values: the allocation from
// the clock, the hard rule at a poll, the soft rules after a line, and the
// stop state the search's events leave behind. No clock is read here.
#include <gtest/gtest.h>

#include <string>

#include "board/movegen.h"
#include "control/time_manager.h"
#include "search/thread_record.h"

namespace {

struct allocation_case {
  const char* name;
  time_clock_record clock;
  bool has_time_limit;
  double time_planned;
  double time_max;
};

// A clock of the given seconds with the default reserve of a second.
time_clock_record clock_of(double seconds, double increment = -1.0, int moves_to_go = -1, double overhead = 1.0) {
  time_clock_record clock;
  clock.has_clock = true;
  clock.clock = seconds;
  clock.increment = increment;
  clock.moves_to_go = moves_to_go;
  clock.move_overhead = overhead;
  return clock;
}

time_clock_record pondering(time_clock_record clock) {
  clock.ponder = true;
  return clock;
}

time_clock_record move_time(double seconds) {
  time_clock_record clock;
  clock.has_movetime = true;
  clock.movetime = seconds;
  return clock;
}

class time_allocation_table : public ::testing::TestWithParam<allocation_case> {};

TEST_P(time_allocation_table, limits) {
  const allocation_case& c = GetParam();
  const time_allocation limits = time_allocate(c.clock);
  EXPECT_EQ(limits.has_time_limit, c.has_time_limit);
  if (c.has_time_limit) {
    EXPECT_NEAR(limits.time_planned, c.time_planned, 1e-9);
    EXPECT_NEAR(limits.time_max, c.time_max, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(
    figures, time_allocation_table,
    ::testing::Values(
        // one minute: available 56, total 56, planned 56/30, hard half of it
        allocation_case{"one_minute", clock_of(60), true, 56.0 / 30, 28.0},
        // increment 2 s: total 114, planned 3.8, hard min(57, 56)
        allocation_case{"increment", clock_of(60, 2), true, 3.8, 56.0},
        allocation_case{"ponder_plans_a_quarter_more", pondering(clock_of(60)), true, 56.0 / 30 * 1.25, 28.0},
        // a move time: planned five times the hard limit
        allocation_case{"move_time", move_time(5), true, 25.0, 5.0},
        allocation_case{"negative_move_time", move_time(-0.02), true, 0.0, 0.0},
        // half a second left: nothing after the reserve
        allocation_case{"clock_below_the_reserve", clock_of(0.5), true, 0.0, 0.0},
        // moves to go within 1..30 divides the clock by it; 0 or beyond 30
        // count as 30
        allocation_case{"ten_moves_to_go", clock_of(60, -1, 10), true, 5.6, 28.0},
        allocation_case{"one_move_to_go", clock_of(60, -1, 1), true, 56.0, 56.0},
        allocation_case{"zero_moves_to_go", clock_of(60, -1, 0), true, 56.0 / 30, 28.0},
        allocation_case{"beyond_the_horizon", clock_of(60, -1, 45), true, 56.0 / 30, 28.0},
        allocation_case{"negative_increment", clock_of(60, -0.5), true, 56.0 / 30, 28.0},
        // an increment larger than the clock is capped by what is available
        allocation_case{"increment_above_the_clock", clock_of(2, 10), true, 0.9, 0.9},
        // a clock given but run out means move at once, not "no limit"
        allocation_case{"clock_run_out", clock_of(-0.25), true, 0.0, 0.0},
        // the reserve: at 1 s + 0.1 s a second leaves nothing to think with,
        // 50 ms a real plan
        allocation_case{"bullet_default_reserve", clock_of(1, 0.1), true, 0.0, 0.0},
        allocation_case{"bullet_small_reserve", clock_of(1, 0.1, -1, 0.05), true, 3.8 / 30, 0.9},
        allocation_case{"no_reserve", clock_of(60, -1, -1, 0), true, 57.0 / 30, 28.5},
        allocation_case{"large_reserve", clock_of(60, -1, -1, 5), true, 52.0 / 30, 26.0},
        allocation_case{"reserve_above_the_clock", clock_of(4, -1, -1, 5), true, 0.0, 0.0},
        allocation_case{"nothing_given", time_clock_record{}, false, 0, 0}),
    [](const ::testing::TestParamInfo<allocation_case>& info) { return std::string(info.param.name); });

TEST(time_limits, depth_and_node_limits) {
  struct depth_case {
    int depth, mate, fixed, limit;
  };
  const depth_case depths[] = {
      {-1, 3, 0, 5}, {7, 3, 0, 7},    {7, 3, 10, 10}, {0, -1, 0, 0},
      {-1, 0, 0, 0}, {-1, -1, 0, -1}, {-1, -1, 3, 3}, {-1, 2000000000, 0, 2147483647},
  };
  for (const depth_case& c : depths)
    EXPECT_EQ(time_depth_limit(c.depth, c.mate, c.fixed), c.limit) << c.depth << " " << c.mate << " " << c.fixed;
  EXPECT_EQ(time_node_limit(false, 500), 0u);
  EXPECT_EQ(time_node_limit(true, 500), 500u);
  EXPECT_EQ(time_node_limit(true, 0), 1u);
  EXPECT_EQ(time_node_limit(true, -7), 1u);
}

// A playing level caps what was asked: the tighter limit wins, no limit
// asked takes the cap, no cap leaves the request as it was.
TEST(time_limits, capped_by_a_level) {
  struct cap_case {
    std::uint64_t asked, cap, nodes;
  };
  const cap_case node_cases[] = {{0, 5000, 5000}, {3000, 5000, 3000}, {9000, 5000, 5000}, {9000, 0, 9000}, {0, 0, 0}};
  for (const cap_case& c : node_cases)
    EXPECT_EQ(time_capped_node_limit(c.asked, c.cap), c.nodes) << c.asked << " " << c.cap;
  const int depth_cases[][3] = {{-1, 6, 6}, {4, 6, 4}, {0, 6, 0}, {9, 6, 6}, {9, 0, 9}, {-1, 0, -1}};
  for (const auto& c : depth_cases) EXPECT_EQ(time_capped_depth_limit(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST(time_limits, forced_root_and_worker_rules) {
  // fewer than two legal moves: forced_move_depth whatever was asked
  const int roots[][3] = {{-1, 1, forced_move_depth},
                          {12, 1, forced_move_depth},
                          {2, 0, forced_move_depth},
                          {-1, 2, -1},
                          {12, 20, 12},
                          {0, 20, 0}};
  for (const auto& c : roots) EXPECT_EQ(time_root_depth_limit(c[0], c[1]), c[2]) << c[0] << " " << c[1];
  EXPECT_TRUE(time_worker_abort(false, 5000, 5000));
  EXPECT_FALSE(time_worker_abort(true, 5000, 5000));
  EXPECT_FALSE(time_worker_abort(false, 4999, 5000));
  EXPECT_FALSE(time_worker_abort(false, 99999, 0));
}

TEST(time_limits, node_limit_rule) {
  struct rule_case {
    std::uint64_t nodes;
    std::uint64_t limit;
    bool reached;
  };
  const rule_case cases[] = {
      {0, 0, false}, {123456789, 0, false},  // no limit
      {0, 1, false}, {1, 1, true},          {999, 1000, false}, {1000, 1000, true}, {1001, 1000, true},
  };
  for (const rule_case& c : cases)
    EXPECT_EQ(node_limit_reached(c.nodes, c.limit), c.reached) << c.nodes << " of " << c.limit;
}

TEST(time_limits, poll_interval_follows_the_limits) {
  struct interval_case {
    bool has_time_limit;
    double time_max;
    std::uint64_t node_limit;
    int interval;
  };
  const interval_case cases[] = {
      {false, 0.0, 0, poll_interval_nodes},  // no limit at all
      {true, 28.0, 0, poll_interval_nodes},  // a normal clock
      {true, 1.0, 0, poll_interval_nodes},
      {true, 0.9, 0, node_limit_poll_nodes},  // bullet
      {true, 0.0, 0, node_limit_poll_nodes},
      {false, 0.0, 50000, node_limit_poll_nodes},  // nodes
      {true, 28.0, 50000, node_limit_poll_nodes},
      {false, 0.0, 999, 999},  // a limit smaller than the interval
      {true, 0.5, 1, 1},
  };
  for (const interval_case& c : cases)
    EXPECT_EQ(search_poll_interval(c.has_time_limit, c.time_max, c.node_limit), c.interval)
        << c.has_time_limit << " " << c.time_max << " " << c.node_limit;
}

struct poll_case {
  const char* name;
  bool armed;
  bool stop;
  bool infinite;
  int max_depth;  // -1: no depth limit
  int depth;
  double planned;  // < 0: no time limit
  double most;
  double elapsed;
  bool dropped;
  bool dropped_before;
  int move_index;
  bool limit_expected;
  bool abort_expected;
  bool root_has_move = false;  // the first iteration has a root move to answer
  bool noted_before = false;   // a limit noted by an earlier poll or line
  std::uint64_t nodes = 0;
  std::uint64_t node_limit = 0;
};

class time_poll_table : public ::testing::TestWithParam<poll_case> {};

TEST_P(time_poll_table, notes_limits_and_aborts) {
  const poll_case& c = GetParam();
  poll_facts facts;
  facts.armed = c.armed;
  facts.stop = c.stop;
  facts.infinite = c.infinite;
  facts.has_depth_limit = c.max_depth >= 0;
  facts.max_depth = c.max_depth;
  facts.depth = c.depth;
  facts.has_time_limit = c.planned >= 0;
  facts.time_planned = c.planned;
  facts.time_max = c.most;
  facts.elapsed = c.elapsed;
  facts.score_dropped = c.dropped;
  facts.score_dropped_before = c.dropped_before;
  facts.current_move_index = c.move_index;
  facts.root_has_move = c.root_has_move;
  facts.limit_reached = c.noted_before;
  facts.nodes = c.nodes;
  facts.node_limit = c.node_limit;
  const poll_verdict verdict = time_poll(facts);
  EXPECT_EQ(verdict.limit_reached, c.limit_expected);
  EXPECT_EQ(verdict.abort, c.abort_expected);
  // only an abort before the first line is complete answers the first move
  EXPECT_EQ(verdict.answer_first_move, c.abort_expected && !c.armed);
}

INSTANTIATE_TEST_SUITE_P(
    cases, time_poll_table,
    ::testing::Values(
        //        name                      armed  stop   inf    maxd d   plan  max  elapsed drop  before idx limit
        //        abort
        poll_case{"no_limits", true, false, false, -1, 9, -1, 0, 5.0, false, false, 0, false, false},
        poll_case{"past_depth_limit", true, false, false, 5, 6, -1, 0, 0, false, false, 0, true, true},
        poll_case{"at_depth_limit", true, false, false, 5, 5, -1, 0, 0, false, false, 0, false, false},
        poll_case{"maximum_time_reached", true, false, false, -1, 3, 10, 2, 2.0, true, true, 4, true, true},
        poll_case{"before_planned_time", true, false, false, -1, 3, 1, 2, 0.5, false, false, 0, false, false},
        poll_case{"planned_time_calm_root", true, false, false, -1, 3, 1, 2, 1.5, false, false, 0, true, true},
        poll_case{"planned_time_second_move", true, false, false, -1, 3, 1, 2, 1.5, false, false, 1, false, false},
        poll_case{"planned_time_score_dropped", true, false, false, -1, 3, 1, 2, 1.5, true, false, 0, false, false},
        poll_case{"planned_time_dropped_before", true, false, false, -1, 3, 1, 2, 1.5, false, true, 0, false, false},
        // zero limits (a clock run out): the first check ends the search
        poll_case{"zero_limits", true, false, false, -1, 1, 0, 0, 0.0, false, false, 0, true, true},
        // pondering and infinite analysis note the limit and go on
        poll_case{"limit_while_infinite", true, false, true, 5, 6, 0, 0, 3.0, false, false, 0, true, false},
        // a limit noted earlier ends the search at the next poll (after a
        // ponderhit, say), unless still infinite
        poll_case{"noted_before", true, false, false, -1, 3, -1, 0, 0, false, false, 2, true, true, false, true},
        poll_case{"noted_before_infinite", true, false, true, -1, 3, -1, 0, 0, false, false, 2, true, false, false,
                  true},
        // the node limit of all threads together
        poll_case{"node_limit", true, false, false, -1, 3, -1, 0, 0, false, false, 2, true, true, false, false, 5000,
                  5000},
        poll_case{"below_node_limit", true, false, false, -1, 3, -1, 0, 0, false, false, 2, false, false, false, false,
                  4999, 5000},
        poll_case{"node_limit_not_armed", false, false, false, -1, 1, -1, 0, 0, false, false, 0, true, true, true,
                  false, 5000, 5000},
        // before the first line is complete only stop and the maximum time
        // abort, and only with a root move to answer
        poll_case{"limit_not_armed", false, false, false, -1, 1, 0, 0, 3.0, false, false, 0, true, false},
        poll_case{"stop_not_armed", false, true, false, -1, 1, -1, 0, 0, false, false, 0, false, false},
        poll_case{"maximum_time_not_armed", false, false, false, -1, 1, 0, 0, 3.0, false, false, 0, true, true, true},
        poll_case{"planned_time_not_armed", false, false, false, -1, 1, 1, 5, 3.0, false, false, 0, true, false, true},
        poll_case{"depth_limit_not_armed", false, false, false, 0, 1, -1, 0, 0, false, false, 0, true, false, true},
        poll_case{"infinite_not_armed", false, false, true, -1, 1, 0, 0, 3.0, false, false, 0, true, false, true},
        poll_case{"stop_not_armed_with_move", false, true, false, -1, 1, -1, 0, 0, false, false, 0, false, true, true},
        poll_case{"stop", true, true, false, -1, 1, -1, 0, 0, false, false, 0, false, true},
        poll_case{"stop_while_infinite", true, true, true, -1, 1, -1, 0, 0, false, false, 0, false, true}),
    [](const ::testing::TestParamInfo<poll_case>& info) { return std::string(info.param.name); });

struct line_case {
  const char* name;
  int depth;
  bool last_line;
  int max_depth;   // -1: no depth limit
  double planned;  // < 0: no time limit
  double elapsed;
  bool clear_best;
  bool dropped_before;
  bool best_changed;
  bool stop;
  bool infinite;
  bool noted_before;
  bool limit_expected;
  bool stop_expected;
};

class time_after_line_table : public ::testing::TestWithParam<line_case> {};

TEST_P(time_after_line_table, notes_limits_and_stops) {
  const line_case& c = GetParam();
  line_facts facts;
  facts.depth = c.depth;
  facts.last_line = c.last_line;
  facts.has_depth_limit = c.max_depth >= 0;
  facts.max_depth = c.max_depth;
  facts.has_time_limit = c.planned >= 0;
  facts.time_planned = c.planned;
  facts.elapsed = c.elapsed;
  facts.clear_best = c.clear_best;
  facts.score_dropped_before = c.dropped_before;
  facts.best_changed = c.best_changed;
  facts.stop = c.stop;
  facts.infinite = c.infinite;
  facts.limit_reached = c.noted_before;
  const line_verdict verdict = time_after_line(facts);
  EXPECT_EQ(verdict.limit_reached, c.limit_expected);
  EXPECT_EQ(verdict.stop, c.stop_expected);
}

INSTANTIATE_TEST_SUITE_P(
    cases, time_after_line_table,
    ::testing::Values(
        //        name                 depth last maxd plan elapsed clear drop_b changed stop  inf   noted limit stop
        line_case{"no_limits", 9, true, -1, -1, 50, false, false, false, false, false, false, false, false},
        line_case{"depth_limit", 5, true, 5, -1, 0, false, false, false, false, false, false, true, true},
        // every line of the last depth is searched
        line_case{"depth_limit_more_lines", 5, false, 5, -1, 0, false, false, false, false, false, false, false, false},
        line_case{"below_depth_limit", 4, true, 5, -1, 0, false, false, false, false, false, false, false, false},
        line_case{"planned_time", 6, true, -1, 10, 10, false, false, true, false, false, false, true, true},
        line_case{"planned_time_score_dropped", 6, true, -1, 10, 10, false, true, true, false, false, false, false,
                  false},
        // a clear best move: a fifth of the plan
        line_case{"clear_best", 6, true, -1, 10, 2, true, false, true, false, false, false, true, true},
        line_case{"clear_best_too_early", 6, true, -1, 10, 1.9, true, false, true, false, false, false, false, false},
        // neither score nor best move moved: three fifths
        line_case{"stable", 6, false, -1, 10, 6, false, false, false, false, false, false, true, true},
        line_case{"stable_too_early", 6, false, -1, 10, 5.9, false, false, false, false, false, false, false, false},
        line_case{"best_changed", 6, false, -1, 10, 6, false, false, true, false, false, false, false, false},
        line_case{"score_dropped", 6, false, -1, 10, 6, false, true, false, false, false, false, false, false},
        // infinite notes and goes on; stop ends whatever the limits
        line_case{"infinite", 5, true, 5, 10, 20, false, false, false, false, true, false, true, false},
        line_case{"stop", 3, true, -1, -1, 0, false, false, false, true, true, false, false, true},
        line_case{"noted_before", 3, false, -1, -1, 0, false, false, true, false, false, true, true, true}),
    [](const ::testing::TestParamInfo<line_case>& info) { return std::string(info.param.name); });

TEST(time_rules, clear_best_and_score_drop) {
  EXPECT_TRUE(time_clear_best(2, 200, 50));     // 150 ahead
  EXPECT_FALSE(time_clear_best(2, 200, 51));    // 149
  EXPECT_FALSE(time_clear_best(1, 200, -500));  // a single move is forced, not clear
  EXPECT_TRUE(time_score_dropped(50, 100));     // 50 below
  EXPECT_FALSE(time_score_dropped(51, 100));    // 49 below
}

// The search's events on the stop state: what cancels a clear best move
// and a noted limit, and what a completed line carries to the next depth.
TEST(time_stop_state, events_of_a_search) {
  stop_state_clear();
  move_list root;
  root.count = 3;
  root.scores[0] = 300;
  root.scores[1] = 100;
  root.scores[2] = 0;
  line_facts facts;
  facts.depth = 1;
  facts.last_line = true;
  // Depth 1: a clear best move; its value is the one the next depth's
  // drop is measured from.
  EXPECT_FALSE(time_line_completed(0, root, 300, facts));
  EXPECT_EQ(stop_state.clear_best, 1);
  EXPECT_EQ(stop_state.previous_value, 300);

  // The best line of depth 2 falls by 50: a drop, cancelling the clear
  // best and a noted limit; a weaker line or depth 1 never counts.
  stop_state.limit_reached = 1;
  time_best_line(1, 2, -500);
  EXPECT_EQ(stop_state.score_dropped, 0);
  time_best_line(0, 1, -500);
  EXPECT_EQ(stop_state.score_dropped, 0);
  time_best_line(0, 2, 251);
  EXPECT_EQ(stop_state.score_dropped, 0);
  EXPECT_EQ(stop_state.limit_reached, 1);
  time_best_line(0, 2, 250);
  EXPECT_EQ(stop_state.score_dropped, 1);
  EXPECT_EQ(stop_state.clear_best, 0);
  EXPECT_EQ(stop_state.limit_reached, 0);

  // The drop carries over to the stops of the next depth: past the
  // planned time, depth 2 still goes on.
  facts.depth = 2;
  facts.has_time_limit = true;
  facts.time_planned = 1;
  facts.elapsed = 1.5;
  EXPECT_FALSE(time_line_completed(0, root, 250, facts));
  EXPECT_EQ(stop_state.score_dropped_before, 1);
  EXPECT_EQ(stop_state.score_dropped, 0);
  // Depth 3 calm: the next line completed past the plan ends the search.
  time_line_started(0);
  facts.depth = 3;
  EXPECT_TRUE(time_line_completed(0, root, 260, facts));
  EXPECT_EQ(stop_state.limit_reached, 1);

  // A later root move taking the lead cancels the noted limit.
  time_line_started(1);
  time_best_changed();
  EXPECT_EQ(stop_state.best_changed, 1);
  EXPECT_EQ(stop_state.limit_reached, 0);
  time_line_started(1);
  EXPECT_EQ(stop_state.best_changed, 0);
  stop_state_clear();
}

}  // namespace
