// The go arguments and the limits they give, on the pure functions: no clock
// is read here, so the figures are exact.
#include <gtest/gtest.h>

#include <string>

#include "protocol/go.h"

namespace {

struct time_case {
  const char* line;
  int side;
  int search_time_option;
  bool ponder_option;
  bool has_time_limit;
  double time_planned;
  double time_max;
};

class go_time_table : public ::testing::TestWithParam<time_case> {};

TEST_P(go_time_table, limits) {
  const time_case& c = GetParam();
  go_arguments args;
  ASSERT_TRUE(parse_go_arguments(c.line, args));
  time_allocation limits = go_time_limits(args, c.side, c.search_time_option, c.ponder_option);
  EXPECT_EQ(limits.has_time_limit, c.has_time_limit);
  if (c.has_time_limit) {
    EXPECT_NEAR(limits.time_planned, c.time_planned, 1e-9);
    EXPECT_NEAR(limits.time_max, c.time_max, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(
    figures, go_time_table,
    ::testing::Values(
        // one minute each: avail 56, total 56, planned 56/30, max 28
        time_case{"go wtime 60000 btime 60000", 0, 0, false, true, 56.0 / 30, 28.0},
        // white increment 2 s: total 114, alloc 3.8, max min(57, 56)
        time_case{"go wtime 60000 btime 60000 winc 2000", 0, 0, false, true, 3.8, 56.0},
        // Ponder on: alloc 1.25 times larger
        time_case{"go wtime 60000 btime 60000", 0, 0, true, true, 56.0 / 30 * 1.25, 28.0},
        // a move time: planned five times the maximum
        time_case{"go movetime 5000", 0, 0, false, true, 25.0, 5.0},
        // black to move with only the white clock: no limit
        time_case{"go wtime 60000 winc 1000", 1, 0, false, false, 0, 0},
        // black takes its own clock and increment, never white's
        time_case{"go wtime 1000 btime 60000 winc 9000 binc 2000", 1, 0, false, true, 3.8, 56.0},
        // half a second left: both limits 0
        time_case{"go wtime 500", 0, 0, false, true, 0.0, 0.0},
        // the option Search Time overrides the clock and the move time
        time_case{"go wtime 60000 movetime 3000", 0, 10, false, true, 50.0, 10.0},
        // moves to go within 1..30 divides the clock by it
        time_case{"go wtime 60000 movestogo 10", 0, 0, false, true, 5.6, 28.0},
        // one move to go: everything available, capped by avail
        time_case{"go wtime 60000 movestogo 1", 0, 0, false, true, 56.0, 56.0},
        // moves to go 0 or beyond 30 count as 30
        time_case{"go wtime 60000 movestogo 0", 0, 0, false, true, 56.0 / 30, 28.0},
        time_case{"go wtime 60000 movestogo 45", 0, 0, false, true, 56.0 / 30, 28.0},
        // a negative increment counts as none
        time_case{"go wtime 60000 winc -500", 0, 0, false, true, 56.0 / 30, 28.0},
        // an increment larger than the clock is capped by what is available
        time_case{"go wtime 2000 winc 10000", 0, 0, false, true, 0.9, 0.9},
        // a given but negative clock means move at once, not "no limit"
        time_case{"go wtime -250 btime 60000", 0, 0, false, true, 0.0, 0.0},
        time_case{"go btime -1 wtime 60000", 1, 0, false, true, 0.0, 0.0},
        // a negative or non-numeric move time is a move time of 0
        time_case{"go movetime -20", 0, 0, false, true, 0.0, 0.0},
        time_case{"go movetime abc", 0, 0, false, true, 0.0, 0.0},
        // movetime takes precedence over the clock
        time_case{"go wtime 60000 movetime 2000", 0, 0, false, true, 10.0, 2.0},
        // a keyword given twice keeps its last value
        time_case{"go wtime 1000 wtime 60000", 0, 0, false, true, 56.0 / 30, 28.0},
        // nothing at all: no limit
        time_case{"go ", 0, 0, false, false, 0, 0},
        time_case{"go infinite", 0, 0, false, false, 0, 0}));

struct depth_case {
  const char* line;
  int search_depth_option;
  int limit;
};

class go_depth_table : public ::testing::TestWithParam<depth_case> {};

TEST_P(go_depth_table, limit) {
  const depth_case& c = GetParam();
  go_arguments args;
  ASSERT_TRUE(parse_go_arguments(c.line, args));
  EXPECT_EQ(go_depth_limit(args, c.search_depth_option), c.limit);
}

INSTANTIATE_TEST_SUITE_P(rules, go_depth_table,
                         ::testing::Values(depth_case{"go mate 3", 0, 5},
                                           depth_case{"go depth 7 mate 3", 0, 7},
                                           depth_case{"go mate 3 depth 7", 0, 7},
                                           depth_case{"go depth 7 mate 3", 10, 10},
                                           depth_case{"go depth 0", 0, 0},
                                           depth_case{"go mate 0", 0, 0},
                                           depth_case{"go depth -4", 0, -1},
                                           depth_case{"go wtime 1000", 0, -1},
                                           depth_case{"go ", 3, 3},
                                           depth_case{"go depth x", 0, 0},
                                           depth_case{"go mate 99999999999", 0, 2147483647}));

TEST(go_arguments_parse, tokens_and_flags) {
  go_arguments args;
  // runs of blanks separate; tabs do not; case matters; unknown tokens and
  // the moves after searchmoves are skipped; nodes is read and dropped
  ASSERT_TRUE(parse_go_arguments("go   ponder  searchmoves e2e4 d2d4 nodes 500  depth 9", args));
  EXPECT_TRUE(args.ponder);
  EXPECT_FALSE(args.infinite);
  EXPECT_EQ(args.depth, 9);
  ASSERT_TRUE(parse_go_arguments("go Depth 9 infinite", args));
  EXPECT_EQ(args.depth, -1);
  EXPECT_TRUE(args.infinite);
  ASSERT_TRUE(parse_go_arguments("go depth\t9 wtime 1500", args));
  EXPECT_EQ(args.depth, -1);  // "depth\t9" is one unknown token
  EXPECT_TRUE(args.has_wtime);
  EXPECT_DOUBLE_EQ(args.wtime, 1.5);
  // a keyword consumes the next token whatever it is
  ASSERT_TRUE(parse_go_arguments("go depth infinite", args));
  EXPECT_EQ(args.depth, 0);
  EXPECT_FALSE(args.infinite);
}

TEST(go_arguments_parse, keyword_without_argument_is_refused) {
  for (const char* keyword :
       {"binc", "btime", "depth", "mate", "movestogo", "movetime", "nodes", "winc", "wtime"}) {
    go_arguments args;
    std::string line = std::string("go infinite ") + keyword;
    EXPECT_FALSE(parse_go_arguments(line.c_str(), args)) << line;
    line += "   ";
    EXPECT_FALSE(parse_go_arguments(line.c_str(), args)) << line;
    line += "7";
    EXPECT_TRUE(parse_go_arguments(line.c_str(), args)) << line;
  }
  go_arguments args;
  EXPECT_TRUE(parse_go_arguments("go ponder", args));
  EXPECT_TRUE(parse_go_arguments("go infinite", args));
}

}  // namespace
