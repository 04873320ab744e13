// The poll's limits on the main thread's records, with its clock held
// still: the decision needs no input (the poll of a search without a
// command loop makes it alone); the command loop's poll runs the waiting
// commands first.
#include <gtest/gtest.h>

#include "control/poll_rules.h"
#include "control/search_state.h"
#include "control/time_manager.h"
#include "protocol/command_loop.h"
#include "protocol/uci_poll.h"
#include "support/engine_io.h"

namespace {

constexpr int e2e4 = 12 << 6 | 28;

// The poll of the main thread applies the time manager's hard rule (its
// table is in the time manager's tests) to the search's own records: the
// facts come from the limits, the clock, the root and the stop state, and
// the verdict goes back there.
TEST(poll_limits, applies_the_verdict_to_the_search) {
  struct glue_case {
    const char* name;
    bool armed;
    bool infinite;
    double elapsed;  // of planned 1 s, at most 2 s
    bool dropped;    // in the stop state
    bool noted;
    bool aborted;
    bool answered;  // the first root move put in the empty line
  };
  const glue_case cases[] = {
      {"maximum_time", true, false, 2.0, false, true, true, false},
      {"planned_time_calm", true, false, 1.5, false, true, true, false},
      {"planned_time_after_a_drop", true, false, 1.5, true, false, false, false},
      {"first_iteration_too_long", false, false, 2.0, false, true, true, true},
      {"first_iteration_infinite", false, true, 2.0, false, true, false, false},
  };
  for (const glue_case& c : cases) {
    SCOPED_TRACE(c.name);
    search_reset();
    thread_record& main = threads[0];
    main.abort_armed = c.armed ? 1 : 0;
    main.last_report_time = 1e9;  // no status line
    search_limits.infinite = c.infinite ? 1 : 0;
    search_limits.has_time_limit = 1;
    search_limits.time_planned = 1.0;
    search_limits.time_max = 2.0;
    stop_state.score_dropped = c.dropped;
    main.root.list.count = 1;
    main.root.list.moves[0] = e2e4;
    // a stopped clock that reads exactly the elapsed time
    main.timer = search_timer{};
    main.timer.elapsed_real = c.elapsed;
    bool aborted = false;
    try {
      poll_without_input(main.search);
    } catch (const search_abort&) {
      aborted = true;
    }
    EXPECT_DOUBLE_EQ(main.time, c.elapsed);
    EXPECT_EQ(stop_state.limit_reached, c.noted);
    EXPECT_EQ(aborted, c.aborted);
    EXPECT_EQ(main.lines[0].move, c.answered ? e2e4 : 0);
  }
  search_reset();
}

// Commands waiting on the input are executed by the poll: isready is
// answered at once; stop sets every thread's stop flag, ends the armed
// search, and leaves later lines for after the search.
TEST(poll_commands, waiting_lines_are_executed_inside_the_search) {
  command_pipe input;
  search_reset();
  uci_poll_install(command_step);
  session.searching = true;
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
  session.searching = false;
  search_reset();
}

}  // namespace
