// The go arguments and the limits they give, on the pure functions: no clock
// is read here, so the figures are exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/move_text.h"
#include "board/movegen.h"
#include "protocol/go.h"
#include "support/board_helpers.h"

namespace {

struct time_case {
  const char* line;
  int side;
  int search_time_option;
  bool ponder_option;
  bool has_time_limit;
  double time_planned;
  double time_max;
  int move_overhead_ms = 1000;  // the clock reserve ("Move Overhead")
};

class go_time_table : public ::testing::TestWithParam<time_case> {};

TEST_P(go_time_table, limits) {
  const time_case& c = GetParam();
  go_arguments args;
  ASSERT_TRUE(parse_go_arguments(c.line, args));
  time_allocation limits =
      go_time_limits(args, c.side, c.search_time_option, c.ponder_option, c.move_overhead_ms * 0.001);
  EXPECT_EQ(limits.has_time_limit, c.has_time_limit);
  if (c.has_time_limit) {
    EXPECT_NEAR(limits.time_planned, c.time_planned, 1e-9);
    EXPECT_NEAR(limits.time_max, c.time_max, 1e-9);
  }
}

// What the line gives the side to move; the figures of the allocation
// itself are the time manager's table.
INSTANTIATE_TEST_SUITE_P(
    figures, go_time_table,
    ::testing::Values(
        // one minute each: avail 56, total 56, planned 56/30, max 28
        time_case{"go wtime 60000 btime 60000", 0, 0, false, true, 56.0 / 30, 28.0},
        // white increment 2 s: total 114, alloc 3.8, max min(57, 56)
        time_case{"go wtime 60000 btime 60000 winc 2000", 0, 0, false, true, 3.8, 56.0},
        // the Ponder option
        time_case{"go wtime 60000 btime 60000", 0, 0, true, true, 56.0 / 30 * 1.25, 28.0},
        // a move time: planned five times the maximum
        time_case{"go movetime 5000", 0, 0, false, true, 25.0, 5.0},
        // black to move with only the white clock: no limit
        time_case{"go wtime 60000 winc 1000", 1, 0, false, false, 0, 0},
        // black takes its own clock and increment, never white's
        time_case{"go wtime 1000 btime 60000 winc 9000 binc 2000", 1, 0, false, true, 3.8, 56.0},
        // the option Search Time overrides the clock and the move time
        time_case{"go wtime 60000 movetime 3000", 0, 10, false, true, 50.0, 10.0},
        // moves to go reaches the allocation
        time_case{"go wtime 60000 movestogo 10", 0, 0, false, true, 5.6, 28.0},
        // a given but negative clock means move at once, not "no limit"
        time_case{"go wtime -250 btime 60000", 0, 0, false, true, 0.0, 0.0},
        time_case{"go btime -1 wtime 60000", 1, 0, false, true, 0.0, 0.0},
        // a negative move time is a move time of 0
        time_case{"go movetime -20", 0, 0, false, true, 0.0, 0.0},
        // movetime takes precedence over the clock
        time_case{"go wtime 60000 movetime 2000", 0, 0, false, true, 10.0, 2.0},
        // a keyword given twice keeps its last value
        time_case{"go wtime 1000 wtime 60000", 0, 0, false, true, 56.0 / 30, 28.0},
        // Move Overhead is the reserve in milliseconds
        time_case{"go wtime 1000 btime 1000 winc 100 binc 100", 0, 0, false, true, 3.8 / 30, 0.9, 50},
        time_case{"go wtime 60000 btime 60000", 1, 0, false, true, 52.0 / 30, 26.0, 5000},
        // nothing at all: no limit
        time_case{"go ", 0, 0, false, false, 0, 0}, time_case{"go infinite", 0, 0, false, false, 0, 0}));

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
                         ::testing::Values(depth_case{"go mate 3", 0, 5}, depth_case{"go depth 7 mate 3", 0, 7},
                                           depth_case{"go mate 3 depth 7", 0, 7},
                                           depth_case{"go depth 7 mate 3", 10, 10}, depth_case{"go depth 0", 0, 0},
                                           depth_case{"go mate 0", 0, 0},
                                           // below zero: the first iteration too, never "no limit"
                                           depth_case{"go depth -4", 0, 0}, depth_case{"go depth -2147483649", 0, 0},
                                           depth_case{"go wtime 1000", 0, -1}, depth_case{"go ", 3, 3},
                                           depth_case{"go mate 99999999999", 0, 2147483647}));

TEST(go_arguments_parse, tokens_and_flags) {
  go_arguments args;
  // runs of blanks separate; tabs do not; case matters; unknown tokens are
  // skipped; the words after searchmoves up to the next keyword are kept
  ASSERT_TRUE(parse_go_arguments("go   ponder  searchmoves e2e4 d2d4 nodes 500  depth 9", args));
  EXPECT_TRUE(args.ponder);
  EXPECT_FALSE(args.infinite);
  EXPECT_EQ(args.depth, 9);
  EXPECT_TRUE(args.has_nodes);
  EXPECT_EQ(args.nodes, 500);
  ASSERT_EQ(args.searchmove_count, 2);
  EXPECT_EQ(std::string(args.searchmoves[0], 4), "e2e4");
  EXPECT_EQ(std::string(args.searchmoves[1]), "d2d4 nodes 500  depth 9");
  // python-chess puts the root moves last, after the limits
  ASSERT_TRUE(parse_go_arguments("go depth 20 searchmoves e2e4 g1f3 e7e8q", args));
  EXPECT_EQ(args.depth, 20);
  EXPECT_EQ(args.searchmove_count, 3);
  ASSERT_TRUE(parse_go_arguments("go searchmoves infinite", args));
  EXPECT_EQ(args.searchmove_count, 0);
  EXPECT_TRUE(args.infinite);
  ASSERT_TRUE(parse_go_arguments("go nodes 9223372036854775807", args));
  EXPECT_EQ(args.nodes, 9223372036854775807LL);
  ASSERT_TRUE(parse_go_arguments("go Depth 9 infinite", args));
  EXPECT_EQ(args.depth, -1);
  EXPECT_TRUE(args.infinite);
  ASSERT_TRUE(parse_go_arguments("go depth\t9 wtime 1500", args));
  EXPECT_EQ(args.depth, -1);  // "depth\t9" is one unknown token
  EXPECT_TRUE(args.has_wtime);
  EXPECT_DOUBLE_EQ(args.wtime, 1.5);
  // a keyword consumes the next token whatever it is
  EXPECT_FALSE(parse_go_arguments("go depth infinite", args));
  EXPECT_EQ(args.depth, -1);
  EXPECT_FALSE(args.infinite);
}

// A value that is not a number drops its keyword alone, for every keyword
// alike; the keywords around it are read.
TEST(go_arguments_parse, a_value_that_is_no_number_drops_its_keyword) {
  struct keyword_read {
    const char* keyword;
    bool (*read)(const go_arguments&);
  };
  const keyword_read keywords[] = {
      {"binc", [](const go_arguments& a) { return a.has_binc; }},
      {"btime", [](const go_arguments& a) { return a.has_btime; }},
      {"depth", [](const go_arguments& a) { return a.depth != -1; }},
      {"mate", [](const go_arguments& a) { return a.mate != -1; }},
      {"movestogo", [](const go_arguments& a) { return a.movestogo != -1; }},
      {"movetime", [](const go_arguments& a) { return a.has_movetime; }},
      {"nodes", [](const go_arguments& a) { return a.has_nodes; }},
      {"winc", [](const go_arguments& a) { return a.has_winc; }},
      {"wtime", [](const go_arguments& a) { return a.has_wtime; }},
  };
  for (const keyword_read& k : keywords) {
    for (const char* value : {"abc", "x1", "-", "+", ".5", "e3"}) {
      const std::string line = std::string("go infinite ") + k.keyword + " " + value + " searchmoves e2e4";
      SCOPED_TRACE(line);
      go_arguments args;
      EXPECT_FALSE(parse_go_arguments(line.c_str(), args));
      EXPECT_FALSE(k.read(args));
      EXPECT_TRUE(args.infinite);
      EXPECT_EQ(args.searchmove_count, 1);
    }
    for (const char* value : {"7", "+7", "-7", "7abc"}) {
      const std::string line = std::string("go ") + k.keyword + " " + value;
      SCOPED_TRACE(line);
      go_arguments args;
      EXPECT_TRUE(parse_go_arguments(line.c_str(), args));
      EXPECT_TRUE(k.read(args));
    }
  }
  go_arguments args;
  EXPECT_FALSE(parse_go_arguments("go wtime abc btime 2000 winc 10 binc abc", args));
  EXPECT_FALSE(args.has_wtime);
  EXPECT_TRUE(args.has_btime);
  EXPECT_DOUBLE_EQ(args.btime, 2.0);
  EXPECT_TRUE(args.has_winc);
  EXPECT_FALSE(args.has_binc);
}

TEST(go_arguments_parse, keyword_without_argument_is_refused) {
  for (const char* keyword : {"binc", "btime", "depth", "mate", "movestogo", "movetime", "nodes", "winc", "wtime"}) {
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
  // what came before the lone keyword still counts
  EXPECT_FALSE(parse_go_arguments("go movetime 300 infinite depth", args));
  EXPECT_TRUE(args.infinite);
  EXPECT_TRUE(args.has_movetime);
  EXPECT_EQ(args.depth, -1);
}

TEST(go_node_limit, given_counts_always_limit) {
  struct node_case {
    const char* line;
    std::uint64_t limit;
  };
  const node_case cases[] = {
      {"go depth 5", 0}, {"go nodes 1", 1},  {"go nodes 20000", 20000},
      {"go nodes 0", 1}, {"go nodes -7", 1}, {"go nodes 99999999999", 99999999999ull},
  };
  for (const node_case& c : cases) {
    go_arguments args;
    ASSERT_TRUE(parse_go_arguments(c.line, args)) << c.line;
    EXPECT_EQ(go_node_limit(args), c.limit) << c.line;
  }
  // A count without digits is refused like a missing one: the keyword is
  // dropped, the keywords before it kept.
  for (const char* line : {"go depth 3 nodes abc", "go depth 3 nodes -", "go depth 3 nodes"}) {
    go_arguments args;
    EXPECT_FALSE(parse_go_arguments(line, args)) << line;
    EXPECT_EQ(go_node_limit(args), 0u) << line;
    EXPECT_EQ(args.depth, 3) << line;
  }
}

TEST(go_searchmoves, root_keeps_the_listed_legal_moves) {
  struct restrict_case {
    const char* fen;
    std::vector<const char*> texts;
    std::vector<std::string> kept;  // empty: the whole root stays
  };
  const restrict_case cases[] = {
      {start_fen, {"e2e4", "g1f3"}, {"e2e4", "g1f3"}},
      {start_fen, {"g1f3", "g1f3", "e2e5", "xyz", "e2e4extra", "a7a6"}, {"g1f3"}},
      {start_fen, {"e2e5", "0000"}, {}},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", {"b7b8n", "b7b8"}, {"b7b8n"}},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1g1", "e1c1"}, {"e1g1", "e1c1"}},
  };
  for (const restrict_case& c : cases) {
    board_state& board = test_board(c.fen);
    move_list list;
    list_legal(board, list);
    const int legal = list.count;
    const int kept = root_moves_restrict(list, board, c.texts.data(), static_cast<int>(c.texts.size()));
    std::vector<std::string> texts;
    for (int i = 0; i < list.count; ++i) {
      char text[8];
      move_text(list.moves[i], text);
      texts.push_back(text);
    }
    if (c.kept.empty()) {
      EXPECT_EQ(kept, 0) << c.fen;
      EXPECT_EQ(list.count, legal) << c.fen;
    } else {
      std::sort(texts.begin(), texts.end());
      std::vector<std::string> expected = c.kept;
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(texts, expected) << c.fen;
      EXPECT_EQ(kept, list.count);
    }
  }
}

}  // namespace
