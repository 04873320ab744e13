// Commands that reach the engine while it searches, pondering and infinite
// analysis, through the engine's pipes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/uci_search.h"

namespace {

constexpr int wait_ms = 15000;

// The mated root of the fool's mate: no legal move, so a search over it
// ends by itself at once.
constexpr const char* mated_root = "position fen rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";

// Sends stop and checks that exactly one bestmove follows before a later
// readyok.
void stop_gives_one_bestmove(uci_process& engine, std::vector<std::string>& seen) {
  ASSERT_TRUE(uci_send(engine, "stop"));
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, wait_ms));
  ASSERT_TRUE(uci_sync(engine, &seen));
  EXPECT_EQ(count_prefix(seen, "bestmove "), 1);
}

TEST(poll_uci, isready_during_a_search_is_answered_and_the_search_goes_on) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {"position startpos"}));
  ASSERT_TRUE(uci_send(engine, "go infinite"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_wait_for(engine, "info depth 3", &seen, wait_ms));
  ASSERT_TRUE(uci_sync(engine, &seen));
  ASSERT_TRUE(uci_sync(engine, &seen));
  EXPECT_EQ(count_prefix(seen, "bestmove "), 0);
  // still searching after the answers
  ASSERT_TRUE(uci_wait_for(engine, "info depth ", &seen, wait_ms));
  stop_gives_one_bestmove(engine, seen);
  for (const std::string& line : seen) {
    if (line.rfind("bestmove ", 0) == 0) {
      EXPECT_EQ(start_position_moves().count(bestmove_word(line)), 1u) << line;
    }
  }
  EXPECT_FALSE(sanitizer_reported(engine));
}

TEST(poll_uci, infinite_goes_past_the_search_depth_option) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {"setoption name Search Depth value 1", "position startpos"}));
  ASSERT_TRUE(uci_send(engine, "go infinite"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_wait_for(engine, "info depth 3", &seen, wait_ms));
  EXPECT_EQ(count_prefix(seen, "bestmove "), 0);
  stop_gives_one_bestmove(engine, seen);
}

TEST(poll_uci, ponderhit_turns_pondering_into_a_timed_search) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {"position startpos moves e2e4"}));
  // a long clock: after ponderhit the search runs on its own limits
  ASSERT_TRUE(uci_send(engine, "go ponder wtime 600000 btime 600000"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_wait_for(engine, "info depth 2", &seen, wait_ms));
  ASSERT_TRUE(uci_send(engine, "ponderhit"));
  ASSERT_TRUE(uci_sync(engine, &seen));
  EXPECT_EQ(count_prefix(seen, "bestmove "), 0);
  stop_gives_one_bestmove(engine, seen);
}

TEST(poll_uci, ponderhit_after_the_time_has_passed_answers_without_stop) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {"position startpos moves e2e4"}));
  // half a second on the clock: both limits are 0, noted but not acted on
  ASSERT_TRUE(uci_send(engine, "go ponder wtime 500 btime 500"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_wait_for(engine, "info depth 2", &seen, wait_ms));
  ASSERT_TRUE(uci_sync(engine, &seen));
  EXPECT_EQ(count_prefix(seen, "bestmove "), 0);
  ASSERT_TRUE(uci_send(engine, "ponderhit"));
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, wait_ms));
  ASSERT_TRUE(uci_sync(engine, &seen));
  EXPECT_EQ(count_prefix(seen, "bestmove "), 1);
}

// A pondering or infinite search that ends by itself holds its report
// until stop or ponderhit releases it, once.
TEST(poll_uci, result_of_a_search_that_ended_by_itself_is_held) {
  for (const char* go : {"go ponder", "go infinite"}) {
    for (const char* release : {"stop", "ponderhit"}) {
      uci_process engine;
      ASSERT_TRUE(uci_start_ready(engine, {mated_root}));
      ASSERT_TRUE(uci_send(engine, go));
      std::vector<std::string> seen;
      ASSERT_TRUE(uci_sync(engine, &seen));
      // a go, position or setoption while the result is held is dropped
      ASSERT_TRUE(uci_send(engine, "position startpos"));
      ASSERT_TRUE(uci_send(engine, "go depth 1"));
      ASSERT_TRUE(uci_sync(engine, &seen));
      EXPECT_EQ(count_prefix(seen, "bestmove "), 0) << go << " " << release;
      ASSERT_TRUE(uci_send(engine, release));
      ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, wait_ms));
      ASSERT_TRUE(uci_send(engine, release));
      ASSERT_TRUE(uci_sync(engine, &seen));
      EXPECT_EQ(count_prefix(seen, "bestmove "), 1) << go << " " << release;
    }
  }
}

TEST(poll_uci, quit_during_a_search_exits_at_once_without_bestmove) {
  for (const char* threads : {"1", "4"}) {
    uci_process engine;
    ASSERT_TRUE(uci_start_ready(
        engine, {std::string("setoption name Number of Threads value ") + threads, "position startpos"}));
    ASSERT_TRUE(uci_send(engine, "go infinite"));
    std::vector<std::string> seen;
    ASSERT_TRUE(uci_wait_for(engine, "info depth 2", &seen, wait_ms));
    ASSERT_TRUE(uci_send(engine, "quit"));
    std::vector<std::string> rest = uci_read_all(engine, wait_ms);
    EXPECT_EQ(uci_wait_exit(engine, wait_ms), 0) << threads;
    EXPECT_EQ(count_prefix(rest, "bestmove"), 0) << threads;
    EXPECT_FALSE(sanitizer_reported(engine));
  }
}

TEST(poll_uci, end_of_input_during_a_search_exits_without_bestmove) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {"setoption name Number of Threads value 2", "position startpos"}));
  ASSERT_TRUE(uci_send(engine, "go infinite"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_wait_for(engine, "info depth 2", &seen, wait_ms));
  uci_close_input(engine);
  std::vector<std::string> rest = uci_read_all(engine, wait_ms);
  EXPECT_EQ(uci_wait_exit(engine, wait_ms), 0);
  EXPECT_EQ(count_prefix(rest, "bestmove"), 0);
}

TEST(poll_uci, position_setoption_and_go_during_a_search_are_dropped) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {"position startpos"}));
  ASSERT_TRUE(uci_send(engine, "go infinite"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_wait_for(engine, "info depth 2", &seen, wait_ms));
  // a king-only position whose moves are none of the start position's
  ASSERT_TRUE(uci_send(engine, "position fen 7k/8/8/8/8/8/8/K7 w - - 0 1"));
  ASSERT_TRUE(uci_send(engine, "setoption name MultiPV value 3"));
  ASSERT_TRUE(uci_send(engine, "go depth 1"));
  ASSERT_TRUE(uci_send(engine, "ucinewgame"));
  ASSERT_TRUE(uci_sync(engine, &seen));
  stop_gives_one_bestmove(engine, seen);
  seen.clear();
  ASSERT_TRUE(uci_send(engine, "go depth 3"));
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, wait_ms));
  EXPECT_EQ(start_position_moves().count(bestmove_word(seen.back())), 1u) << seen.back();
  EXPECT_EQ(count_prefix(seen, "info multipv 2 "), 0);
}

// The lines behind the go arrive in the same write: an input reader that
// buffered them would hide them from the readiness test.
TEST(poll_uci, lines_sent_in_one_write_are_all_seen) {
  for (const char* threads : {"1", "4"}) {
    uci_process engine;
    ASSERT_TRUE(uci_start_ready(engine, {std::string("setoption name Number of Threads value ") + threads}));
    ASSERT_TRUE(uci_send_raw(engine, "position startpos\ngo infinite\nisready\nstop\n"));
    std::vector<std::string> seen;
    ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, wait_ms)) << threads;
    EXPECT_EQ(count_prefix(seen, "readyok"), 1) << threads;
    ASSERT_TRUE(uci_sync(engine, &seen));
    EXPECT_EQ(count_prefix(seen, "bestmove "), 1) << threads;
    EXPECT_FALSE(sanitizer_reported(engine));
  }
}

TEST(poll_uci, partial_line_is_completed_while_searching) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {"setoption name Number of Threads value 2", "position startpos"}));
  ASSERT_TRUE(uci_send(engine, "go infinite"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_wait_for(engine, "info depth 2", &seen, wait_ms));
  ASSERT_TRUE(uci_send_raw(engine, "isre"));
  ASSERT_TRUE(uci_wait_for(engine, "info ", &seen, wait_ms));
  ASSERT_TRUE(uci_send_raw(engine, "ady\n"));
  ASSERT_TRUE(uci_wait_for(engine, "readyok", &seen, wait_ms));
  stop_gives_one_bestmove(engine, seen);
}

// The status line of a running search: not before its first second, and with
// the statistics of the search so far.
TEST(poll_uci, status_line_once_a_second) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {"setoption name Number of Threads value 2", "position startpos"}));
  ASSERT_TRUE(uci_send(engine, "go infinite"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_wait_for(engine, "info time ", &seen, wait_ms));
  const std::string& status = seen.back();
  EXPECT_GE(std::atof(status.c_str() + 10), 1000.0) << status;
  EXPECT_GT(info_nodes(status), 0) << status;
  EXPECT_NE(status.find(" cpuload "), std::string::npos) << status;
  ASSERT_TRUE(uci_read_line(engine, seen.emplace_back(), wait_ms));
  EXPECT_EQ(seen.back().rfind("info hashfull ", 0), 0u) << seen.back();
  stop_gives_one_bestmove(engine, seen);
}

}  // namespace
