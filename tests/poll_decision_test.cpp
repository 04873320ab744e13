// The poll's limit tests and abort decision on the main thread's records,
// with its clock held still: which state notes a reached limit, and which
// abandons the search. The decision needs no input: the poll of a search
// without a command loop makes it alone; the command loop's poll runs the
// waiting commands first.
#include <gtest/gtest.h>

#include "control/poll_rules.h"
#include "control/search_state.h"
#include "protocol/command_loop.h"
#include "protocol/uci_poll.h"
#include "support/engine_io.h"

namespace {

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
  // the first iteration still running with a root move to answer
  bool root_has_move = false;
};

constexpr int e2e4 = 12 << 6 | 28;

class poll_decision : public ::testing::TestWithParam<poll_case> {};

TEST_P(poll_decision, notes_limits_and_aborts) {
  const poll_case& c = GetParam();
  search_reset();
  root_state_record& root = threads[0].root;
  thread_record& status = threads[0];
  status.abort_armed = c.armed ? 1 : 0;
  threads[0].search.stop = c.stop ? 1 : 0;
  status.last_report_time = 1e9;  // no status line
  search_limits.infinite = c.infinite ? 1 : 0;
  search_limits.has_depth_limit = c.max_depth >= 0 ? 1 : 0;
  search_limits.max_depth = c.max_depth;
  search_limits.has_time_limit = c.planned >= 0 ? 1 : 0;
  search_limits.time_planned = c.planned;
  search_limits.time_max = c.most;
  root.depth = c.depth;
  root.score_dropped = c.dropped ? 1 : 0;
  root.score_dropped_before = c.dropped_before ? 1 : 0;
  root.current_move_index = c.move_index;
  root.list.count = c.root_has_move ? 1 : 0;
  root.list.moves[0] = e2e4;
  threads[0].lines[0] = pv_line_record{};
  // a stopped clock that reads exactly the elapsed time
  status.timer = search_timer{};
  status.timer.elapsed_real = c.elapsed;

  bool aborted = false;
  try {
    poll_without_input(threads[0].search);
  } catch (const search_abort&) {
    aborted = true;
  }
  EXPECT_EQ(root.limit_reached != 0, c.limit_expected);
  EXPECT_EQ(aborted, c.abort_expected);
  EXPECT_DOUBLE_EQ(status.time, c.elapsed);
  // an abort before any line holds a move still leaves one to play
  if (aborted && !c.armed) {
    EXPECT_EQ(threads[0].lines[0].move, e2e4);
  }
  search_reset();
}

INSTANTIATE_TEST_SUITE_P(
    cases, poll_decision,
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

// Commands waiting on the input are executed by the poll: isready is
// answered at once; stop sets every thread's stop flag, ends the armed
// search, and leaves later lines for after the search.
TEST(poll_commands, waiting_lines_are_executed_inside_the_search) {
  command_pipe input;
  search_reset();
  searching = 1;
  threads[0].abort_armed = 1;
  threads[0].last_report_time = 1e9;
  threads[0].timer = search_timer{};
  ASSERT_TRUE(input.send("isready\nisready\n"));
  {
    quiet_output quiet;
    EXPECT_NO_THROW(uci_poll(threads[0].search));
  }
  EXPECT_FALSE(input_available());
  ASSERT_TRUE(input.send("stop\nisready\n"));
  bool aborted = false;
  {
    quiet_output quiet;
    try {
      uci_poll(threads[0].search);
    } catch (const search_abort&) {
      aborted = true;
    }
  }
  EXPECT_TRUE(aborted);
  for (int t = 0; t < max_threads; ++t) EXPECT_EQ(threads[t].search.stop.load(), 1) << t;
  EXPECT_TRUE(input_available());
  searching = 0;
  search_reset();
}

}  // namespace
