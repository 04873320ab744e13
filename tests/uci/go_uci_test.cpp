// The go command through the engine's pipes: limits that end a search by
// themselves, and the arguments that must not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/uci_search.h"

namespace {

// Room for a loaded machine and the sanitizer build; a search that ignored
// its limit would run far past it.
constexpr int margin_ms = 15000;

struct timed_case {
  const char* go_line;
  int limit_ms;  // the longest the search may take by its limits
};

class go_uci_timed : public ::testing::TestWithParam<timed_case> {};

TEST_P(go_uci_timed, ends_by_itself_with_a_legal_move) {
  const timed_case& c = GetParam();
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {"position startpos"}));
  ASSERT_TRUE(uci_send(engine, c.go_line));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, c.limit_ms + margin_ms)) << c.go_line;
  EXPECT_EQ(start_position_moves().count(bestmove_word(seen.back())), 1u) << seen.back();
  // the two statistics lines come just before the move
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[seen.size() - 3].rfind("info time ", 0), 0u);
  EXPECT_EQ(seen[seen.size() - 2].rfind("info hashfull ", 0), 0u);
  EXPECT_TRUE(uci_sync(engine));
  EXPECT_FALSE(sanitizer_reported(engine));
}

INSTANTIATE_TEST_SUITE_P(limits, go_uci_timed,
                         ::testing::Values(timed_case{"go movetime 400", 400},
                                           // 3 s each: planned about 0.06 s, at most 0.93 s
                                           timed_case{"go wtime 3000 btime 3000", 930},
                                           timed_case{"go wtime 3000 btime 3000 winc 100 binc 100 movestogo 5", 2000},
                                           // white's clock has run out: it must still answer, at once
                                           timed_case{"go wtime -150 btime 60000", 0},
                                           timed_case{"go wtime 0 btime 0", 0}, timed_case{"go movetime 0", 0},
                                           timed_case{"go depth 3", 0}, timed_case{"go mate 2", 0},
                                           // nodes does not limit the search, the move time does
                                           timed_case{"go nodes 1 movetime 300", 300}),
                         [](const ::testing::TestParamInfo<timed_case>& info) {
                           std::string name;
                           for (const char* p = info.param.go_line + 3; *p != '\0'; ++p)
                             name += (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') ? *p : '_';
                           return name;
                         });

// Black to move with only white's clock: no limit at all, so the search
// runs until stopped.
TEST(go_uci, other_sides_clock_gives_no_limit) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {"position startpos moves e2e4"}));
  ASSERT_TRUE(uci_send(engine, "go wtime 100 winc 0"));
  std::vector<std::string> seen;
  // well past anything the white clock could give
  ASSERT_TRUE(uci_sync(engine, &seen));
  EXPECT_FALSE(uci_wait_for(engine, "bestmove ", &seen, 1500));
  EXPECT_EQ(count_prefix(seen, "bestmove "), 0);
  ASSERT_TRUE(uci_send(engine, "stop"));
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, margin_ms));
  EXPECT_NE(bestmove_word(seen.back()), "");
}

// The options Search Time and Search Depth limit a bare go.
TEST(go_uci, options_limit_a_bare_go) {
  for (const char* option : {"setoption name Search Time value 1", "setoption name Search Depth value 2"}) {
    uci_process engine;
    ASSERT_TRUE(uci_start_ready(engine, {option, "position startpos"}));
    ASSERT_TRUE(uci_send(engine, "go "));
    std::vector<std::string> seen;
    ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, 1000 + margin_ms)) << option;
    EXPECT_EQ(start_position_moves().count(bestmove_word(seen.back())), 1u);
  }
}

TEST(go_uci, single_legal_move_is_answered_by_itself) {
  uci_process engine;
  // black king h8 in check along the long diagonal; g7 and h7 are covered
  ASSERT_TRUE(uci_start_ready(engine, {"position fen 7k/8/6K1/8/8/8/8/Q7 b - - 0 1"}));
  ASSERT_TRUE(uci_send(engine, "go "));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, margin_ms));
  EXPECT_EQ(bestmove_word(seen.back()), "h8g8");
  EXPECT_EQ(count_prefix(seen, "info depth 5"), 0);
  EXPECT_EQ(count_prefix(seen, "info depth 4 "), 1);
}

TEST(go_uci, multipv_is_cut_to_the_legal_moves) {
  uci_process engine;
  // white king a1 with three moves, black king h8 far away
  ASSERT_TRUE(uci_start_ready(engine, {"setoption name MultiPV value 5", "position fen 7k/8/8/8/8/8/8/K7 w - - 0 1"}));
  ASSERT_TRUE(uci_send(engine, "go depth 3"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, margin_ms));
  EXPECT_GT(count_prefix(seen, "info multipv 3 depth 3 "), 0);
  EXPECT_EQ(count_prefix(seen, "info multipv 4 "), 0);
}

// A GUI may send its first go without an isready: the deferred set-up then
// runs inside that go's time. A large table must not eat the time, or the
// answer comes from the first iteration alone.
TEST(go_uci, first_go_after_a_large_hash_still_searches) {
  uci_process engine;
  ASSERT_TRUE(uci_start(engine));
  ASSERT_TRUE(uci_send(engine, "setoption name OwnBook value false"));
  ASSERT_TRUE(uci_send(engine, "setoption name Hash value 256"));
  ASSERT_TRUE(uci_send(engine, "go movetime 50"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, 50 + margin_ms));
  EXPECT_EQ(start_position_moves().count(bestmove_word(seen.back())), 1u) << seen.back();
  EXPECT_GE(count_prefix(seen, "info depth 2"), 1) << "only the first iteration ran";
  EXPECT_TRUE(uci_sync(engine));
  EXPECT_FALSE(sanitizer_reported(engine));
}

// The go runs without the keyword that lacks its argument (bad input in
// general is covered by the gui_input tests).
TEST(go_uci, keyword_without_argument_is_dropped) {
  for (const char* line : {"go depth 2 infinite wtime", "go depth 2 movetime 100 nodes"}) {
    int status = -1;
    std::string errors;
    std::vector<std::string> lines = uci_run_script(
        std::string("setoption name OwnBook value false\nposition startpos\n") + line + "\nstop\nisready\n", &status,
        &errors);
    EXPECT_EQ(status, 0) << line;
    EXPECT_EQ(errors, "") << line;
    EXPECT_EQ(count_prefix(lines, "info string parse_go(): missing argument"), 1) << line;
    EXPECT_EQ(count_prefix(lines, "bestmove"), 1) << line;
    EXPECT_EQ(count_prefix(lines, "readyok"), 1) << line;
  }
}

}  // namespace

namespace {

const std::string book_option =
    std::string("setoption name BookFile value ") + VELMOR_SOURCE_DIR "/../shared/data/books/performance.bin";

// A timed go from a book position answers from the book: one line for the
// book move, no search, no clock of an earlier search in the statistics.
TEST(go_uci, book_answers_a_timed_go_but_never_pondering_or_infinite) {
  uci_process engine;
  // OwnBook is false: the book is named but not opened yet
  ASSERT_TRUE(uci_start_ready(engine, {book_option, "position startpos"}));
  // a search first, so that a stale clock would show in the book report
  ASSERT_TRUE(uci_send(engine, "go movetime 300"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, 15000));
  EXPECT_GT(count_prefix(seen, "info depth 2"), 0);
  ASSERT_TRUE(uci_send(engine, "setoption name OwnBook value true"));
  seen.clear();
  ASSERT_TRUE(uci_sync(engine, &seen));
  EXPECT_EQ(seen[0].rfind("info string book ", 0), 0u) << seen[0];
  EXPECT_NE(seen[0].find(" opened, "), std::string::npos) << seen[0];
  seen.clear();
  ASSERT_TRUE(uci_send(engine, "go wtime 60000 btime 60000"));
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, 15000));
  ASSERT_EQ(seen.size(), 4u);
  std::string move = bestmove_word(seen.back());
  EXPECT_EQ(seen.back(), "bestmove " + move);
  EXPECT_EQ(start_position_moves().count(move), 1u);
  EXPECT_EQ(seen[0].rfind("info multipv 1 depth 1 ", 0), 0u) << seen[0];
  EXPECT_NE(seen[0].find(" score cp 1 "), std::string::npos) << seen[0];
  EXPECT_EQ(seen[0].substr(seen[0].size() - 8), " pv " + move);
  EXPECT_EQ(seen[1], "info time 0 nodes 0 nps 0 cpuload 0");
  for (const char* go : {"go ponder", "go infinite"}) {
    seen.clear();
    ASSERT_TRUE(uci_send(engine, go));
    ASSERT_TRUE(uci_wait_for(engine, "info depth 3", &seen, 15000)) << go;
    ASSERT_TRUE(uci_send(engine, "stop"));
    ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, 15000));
    EXPECT_EQ(count_prefix(seen, "bestmove "), 1) << go;
  }
}

}  // namespace
