// Playing levels and the win/draw/loss estimate through the engine's pipes:
// the options a GUI sets, a level's moves (legal, reproducible with a seed,
// weaker at the bottom), and the estimate's three numbers on score lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/board_helpers.h"
#include "support/uci_search.h"

namespace {

// A man left hanging, and the capture that wins it: a full-strength search
// takes it in every one of them.
struct tactic {
  const char* fen;
  // Kept in the from-to spelling of a bestmove, because the tests compare the two as plain text.
  const char* capture;
};
// The order counts: answers() goes through the table from top to bottom, so its result i belongs
// to entry i here, and the analysis test picks entry 0 by number. White is to move in all of them.
// A new entry must be a capture that full strength finds in 300 ms, since one test demands that
// the whole table is solved.
const tactic tactics[] = {
    {"rnbqkb1r/pppppppp/8/8/3n4/5N2/PPPPPPPP/RNBQKB1R w KQkq - 0 1", "f3d4"},
    {"r1bqkbnr/pppppppp/8/8/4n3/3P4/PPP1PPPP/RNBQKBNR w KQkq - 0 1", "d3e4"},
    {"rn1qkbnr/pppppppp/8/8/6b1/5P2/PPPPP1PP/RNBQKBNR w KQkq - 0 1", "f3g4"},
    {"rnbqkb1r/pppppppp/8/8/4n3/8/PPPPQPPP/RNB1KBNR w KQkq - 0 1", "e2e4"},
    {"r1bqkbnr/pppppppp/8/8/1n6/P7/1PPPPPPP/RNBQKBNR w KQkq - 0 1", "a3b4"},
    {"rnbqk1nr/pppppppp/8/8/2b5/3P4/PPP1PPPP/RNBQKBNR w KQkq - 0 1", "d3c4"},
    {"rnbqkbnr/ppp1pppp/8/8/2r5/1P6/P1PPPPPP/RNBQKBNR w KQkq - 0 1", "b3c4"},
    {"rnb1kbnr/pppppppp/8/8/3q4/4P3/PPPP1PPP/RNBQKBNR w KQkq - 0 1", "e3d4"},
};

std::string fen_position(const char* fen) {
  std::string line = "position fen ";
  line += fen;
  return line;
}

// The level's answer to each tactic, from a fresh engine.
std::vector<uci_search_answer> answers(const std::vector<std::string>& settings, const std::string& go) {
  // One process serves the whole table with no ucinewgame in between, so what one search leaves
  // behind may reach the next. Two calls can still be compared, because both begin with a new
  // process and take the positions in the same order.
  uci_process engine;
  EXPECT_TRUE(uci_start_ready(engine, settings));
  std::vector<uci_search_answer> result;
  for (const tactic& t : tactics) {
    EXPECT_TRUE(uci_send(engine, fen_position(t.fen)));
    result.push_back(uci_search(engine, go));
  }
  return result;
}

// The limit is off by default, so a rating has to come with the switch that turns it on.
std::vector<std::string> level(int elo, int seed) {
  return {"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value " + std::to_string(elo),
          "setoption name Random Seed value " + std::to_string(seed)};
}

// The three numbers after "wdl" in a line, or an empty list.
std::vector<int> wdl_of(const std::string& line) {
  const std::size_t at = line.find(" wdl ");
  if (at == std::string::npos) return {};
  std::vector<int> numbers(3);
  // sscanf returns how many numbers it read: a line that ends after " wdl 500 300" gives 2 and
  // counts as having no estimate. The vector already has three places, because sscanf writes
  // straight into them.
  if (std::sscanf(line.c_str() + at, " wdl %d %d %d", &numbers[0], &numbers[1], &numbers[2]) != 3) return {};
  return numbers;
}

// The estimate of the last score line before bestmove.
std::vector<int> final_wdl(const uci_search_answer& answer) {
  // Overwritten at each score line, even with an empty list. If the last score line lacks an
  // estimate, the caller sees that and not the numbers of an older line.
  std::vector<int> last;
  for (const std::string& line : answer.lines)
    if (line.find(" score ") != std::string::npos) last = wdl_of(line);
  return last;
}

}  // namespace

TEST(levels_uci, options_are_listed_as_guis_expect) {
  int status = 0;
  const std::vector<std::string> lines = uci_run_script("uci\nquit\n", &status);
  EXPECT_TRUE(has_line(lines, "option name UCI_LimitStrength type check default false"));
  EXPECT_TRUE(has_line(lines, "option name UCI_ShowWDL type check default false"));
  EXPECT_TRUE(has_line(lines, "option name Random Seed type spin default 0 min 0 max 999999999"));
  // Without this flag the checks inside the loop would pass unnoticed if the option were not
  // listed at all.
  bool elo_listed = false;
  for (const std::string& line : lines)
    if (starts_with(line, "option name UCI_Elo type spin default ")) {
      int def = 0, low = 0, high = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "option name UCI_Elo type spin default %d min %d max %d", &def, &low, &high),
                3);
      EXPECT_LE(low, 1000) << "a beginner must find a level to beat";
      EXPECT_EQ(def, high) << "full strength until a GUI asks for less";
      elo_listed = true;
    }
  EXPECT_TRUE(elo_listed);
}

TEST(levels_uci, a_seed_fixes_the_move_and_every_level_answers_legally) {
  const std::string go = "go wtime 3000 btime 3000";
  const std::vector<uci_search_answer> first = answers(level(1000, 5), go);
  const std::vector<uci_search_answer> again = answers(level(1000, 5), go);
  // The loops below index both lists and the table with one counter, so a length mismatch has to
  // end the test here.
  ASSERT_EQ(first.size(), again.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].bestmove, again[i].bestmove) << tactics[i].fen;
  // Three other seeds on eight positions make 24 comparisons, and one different move is enough. A
  // single seed could agree with the first by chance.
  int differing = 0;
  for (const int seed : {6, 7, 8}) {
    const std::vector<uci_search_answer> other = answers(level(1000, seed), go);
    for (std::size_t i = 0; i < first.size(); ++i) differing += first[i].bestmove != other[i].bestmove ? 1 : 0;
  }
  EXPECT_GT(differing, 0) << "other seeds are other choices somewhere";
  for (const int elo : {1000, 1500, 2200}) {
    const std::vector<uci_search_answer> moves = answers(level(elo, 9), "go wtime 2000 btime 2000 winc 20 binc 20");
    for (std::size_t i = 0; i < moves.size(); ++i) {
      // The board is set up from the same FEN the engine was given, so the move is judged in the
      // position it was meant for.
      board_state& board = test_board(tactics[i].fen);
      EXPECT_NE(legal_move(board, moves[i].bestmove), no_move) << elo << " " << tactics[i].fen;
    }
  }
}

TEST(levels_uci, the_lowest_level_searches_less_and_misses_more) {
  const std::string go = "go movetime 300";
  const std::vector<uci_search_answer> full = answers({}, go);
  int full_solved = 0, weak_solved = 0;
  long long full_nodes = 0, weak_nodes = 0;
  for (std::size_t i = 0; i < full.size(); ++i) {
    full_solved += full[i].bestmove == tactics[i].capture ? 1 : 0;
    full_nodes += full[i].nodes;
  }
  // The full-strength run is the yardstick for the weak ones: with all eight captures found, a
  // miss below comes from the level and not from a position that is too hard.
  EXPECT_EQ(full_solved, static_cast<int>(full.size()));
  for (const int seed : {1, 2, 3}) {
    const std::vector<uci_search_answer> weak = answers(level(1000, seed), go);
    for (std::size_t i = 0; i < weak.size(); ++i) {
      weak_solved += weak[i].bestmove == tactics[i].capture ? 1 : 0;
      weak_nodes += weak[i].nodes;
    }
  }
  // The weak count covers three seeds and the full count one run, hence the factor: 3 * 8 = 24
  // captures were on offer, and at least one must be missed.
  EXPECT_LT(weak_solved, 3 * full_solved);
  EXPECT_GT(weak_solved, 0) << "a beginner still takes some of what is left hanging";
  // No factor of three here, so the three weak runs together must stay below a tenth of the single
  // full run. If that run took 8,000,000 nodes, the 24 weak searches may share fewer than 800,000.
  EXPECT_LT(weak_nodes, full_nodes / 10);
}

TEST(levels_uci, analysis_is_never_weakened) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, level(1000, 1)));
  ASSERT_TRUE(uci_send(engine, fen_position(tactics[0].fen)));
  ASSERT_TRUE(uci_send(engine, "go infinite"));
  std::vector<std::string> seen;
  // An endless search has to get this deep although the lowest tested level is set; only then is
  // it stopped.
  ASSERT_TRUE(uci_wait_for(engine, "info depth 8", &seen));
  // "stop" goes through uci_search because its answer is the bestmove that ends the running
  // search.
  const uci_search_answer answer = uci_search(engine, "stop");
  EXPECT_EQ(answer.bestmove, tactics[0].capture);
}

TEST(levels_uci, a_level_ponders_within_its_limits_and_answers_at_ponderhit) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, level(1500, 1)));
  ASSERT_TRUE(uci_send(engine, "setoption name Ponder value true"));
  ASSERT_TRUE(uci_send(engine, "position startpos moves e2e4"));
  ASSERT_TRUE(uci_send(engine, "go ponder wtime 60000 btime 60000"));
  // The level's search ends long before a second has gone; its move waits.
  std::vector<std::string> seen;
  // UCI holds the bestmove back while pondering, even if the search is finished, so running into
  // the timeout is the expected result.
  EXPECT_FALSE(uci_wait_for(engine, "bestmove", &seen, 1000));
  // The engine must still answer commands while its move waits.
  ASSERT_TRUE(uci_sync(engine, &seen));
  const uci_search_answer answer = uci_search(engine, "ponderhit");
  ASSERT_NE(answer.bestmove, "");
  EXPECT_LT(answer.nodes, 20000) << "no more nodes than the level's";
}

TEST(levels_uci, wdl_sums_to_a_thousand_and_follows_the_score) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {"setoption name UCI_ShowWDL value true"}));
  // The start position, then ever more of black's men missing.
  const char* const edges[] = {
      "position startpos",
      "position fen rnbqkb1r/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "position fen rnbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQq - 0 1",
      "position fen rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
  };
  // Below any possible win number, so the start position passes even with 0. After that each
  // position must beat the one before: black lacks a knight, then a rook, then the queen.
  int previous_win = -1;
  for (const std::string position : edges) {
    ASSERT_TRUE(uci_send(engine, position));
    const uci_search_answer answer = uci_search(engine, "go depth 8");
    int score_lines = 0;
    for (const std::string& line : answer.lines) {
      if (line.find(" score ") == std::string::npos) continue;
      const std::vector<int> wdl = wdl_of(line);
      ASSERT_EQ(wdl.size(), 3u) << line;
      EXPECT_EQ(wdl[0] + wdl[1] + wdl[2], 1000) << line;
      // Checked by position in the line: the estimate must come before the time field.
      EXPECT_LT(line.find(" wdl "), line.find(" time ")) << "right after the score: " << line;
      ++score_lines;
    }
    EXPECT_GT(score_lines, 0);
    const std::vector<int> last = final_wdl(answer);
    EXPECT_GT(last[0], previous_win) << position;
    previous_win = last[0];
  }
  EXPECT_GT(previous_win, 900) << "a queen up is nearly always a win";

  // A mate in two, a mate against the side to move, and a bare king and
  // knight against a bare king: the extremes.
  ASSERT_TRUE(uci_send(engine, "position fen 2r3k1/5ppp/8/8/8/8/3Q1PPP/3R2K1 w - - 0 1"));
  // Queen to d8 forces the rook to take, and the rook on d1 mates by taking back. The three
  // numbers are win, draw and loss for the side to move.
  EXPECT_EQ(final_wdl(uci_search(engine, "go depth 6")), (std::vector<int>{1000, 0, 0}));
  // The a2 pawn matters: the white king is not in check but has no square, so without a pawn move
  // this would be stalemate, not a lost game.
  ASSERT_TRUE(uci_send(engine, "position fen 7k/8/8/8/8/5nq1/P7/7K w - - 0 1"));
  EXPECT_EQ(final_wdl(uci_search(engine, "go depth 6")), (std::vector<int>{0, 0, 1000}));
  ASSERT_TRUE(uci_send(engine, "position fen 8/8/8/4k3/8/8/3NK3/8 w - - 0 1"));
  EXPECT_EQ(final_wdl(uci_search(engine, "go depth 6")), (std::vector<int>{0, 1000, 0}));

  // A drawn ending the tables know: a draw whatever the score says.
  ASSERT_TRUE(uci_send(engine, "setoption name SyzygyPath value " VELMOR_SOURCE_DIR "/../shared/data/syzygy"));
  ASSERT_TRUE(uci_send(engine, "position fen 8/8/4k3/3r4/8/8/3RK3/8 w - - 0 1"));
  EXPECT_EQ(final_wdl(uci_search(engine, "go depth 6")), (std::vector<int>{0, 1000, 0}));
  // UCI writes an empty string value as <empty>; this takes the path away again before the last
  // search.
  ASSERT_TRUE(uci_send(engine, "setoption name SyzygyPath value <empty>"));

  // Off again: no estimate.
  ASSERT_TRUE(uci_send(engine, "setoption name UCI_ShowWDL value false"));
  ASSERT_TRUE(uci_send(engine, "position startpos"));
  for (const std::string& line : uci_search(engine, "go depth 4").lines) EXPECT_TRUE(wdl_of(line).empty()) << line;
}
