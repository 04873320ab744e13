// Searches driven through the engine's pipes, as a GUI drives them: the
// order of the report lines, mates, mated and stalemated roots, several
// principal variations, bound words, ponder moves and repeatability.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "support/uci_search.h"

namespace {

bool begins(const std::string& line, const std::string& prefix) { return line.compare(0, prefix.size(), prefix) == 0; }

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

// The value after a keyword of an info line ("" if absent).
std::string field(const std::string& line, const std::string& key) {
  std::vector<std::string> w = words(line);
  for (std::size_t i = 0; i + 1 < w.size(); ++i)
    if (w[i] == key) return w[i + 1];
  return "";
}

// The moves after " pv ".
std::vector<std::string> pv_moves(const std::string& line) {
  std::size_t at = line.find(" pv ");
  if (at == std::string::npos) return {};
  return words(line.substr(at + 4));
}

std::set<std::string> legal_texts(const std::string& fen, const std::vector<std::string>& played = {}) {
  board_state board;
  board_from_fen(board, fen.c_str());
  for (const std::string& text : played) {
    undo_record undo;
    make_move(board, parse_move_text(text.c_str(), board), undo);
  }
  move_list list;
  list_legal(board, list);
  std::set<std::string> out;
  for (int i = 0; i < list.count; ++i) {
    char text[8];
    move_text(list.moves[i], text);
    out.insert(text);
  }
  return out;
}

// A score as one comparable number: mates beyond every centipawn figure.
int score_rank(const std::string& line) {
  std::string cp = field(line, "cp");
  if (!cp.empty()) return std::atoi(cp.c_str());
  int mate = std::atoi(field(line, "mate").c_str());
  return mate > 0 ? 100000 - mate : -100000 - mate;
}

struct search_run {
  std::vector<std::string> lines;  // everything up to and including bestmove
  std::string bestmove;
};

search_run run_search(uci_process& engine, const std::string& position, const std::string& go) {
  search_run run;
  EXPECT_TRUE(uci_send(engine, position));
  EXPECT_TRUE(uci_send(engine, go));
  EXPECT_TRUE(uci_wait_for(engine, "bestmove", &run.lines)) << position << " / " << go;
  if (!run.lines.empty()) run.bestmove = run.lines.back();
  return run;
}

// The multipv lines printed just before each iteration summary.
std::vector<std::vector<std::string>> final_blocks(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> blocks;
  std::vector<std::string> current;
  for (const std::string& line : lines) {
    if (begins(line, "info depth ") && line.find(" seldepth ") == std::string::npos) {
      current.clear();
    } else if (begins(line, "info multipv ")) {
      if (field(line, "multipv") == "1") current.clear();
      current.push_back(line);
    } else if (begins(line, "info depth ")) {
      blocks.push_back(current);
    }
  }
  return blocks;
}

}  // namespace

TEST(search_uci, go_depth_prints_each_iteration_then_the_report) {
  struct depth_case {
    std::string fen;
    int depth;
  };
  const depth_case cases[] = {
      {start_fen, 8},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 7},
      {"4k3/8/8/3PK3/8/8/r7/7R b - - 0 1", 6},
  };
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine));
  for (const depth_case& c : cases) {
    SCOPED_TRACE(c.fen);
    std::string position = c.fen == start_fen ? "position startpos" : "position fen " + c.fen;
    search_run run = run_search(engine, position, "go depth " + std::to_string(c.depth));
    ASSERT_GE(run.lines.size(), 3u);
    // Iteration by iteration: "info depth d", its lines, its summary.
    int depth = 0;
    bool in_iteration = false;
    bool had_line = false;
    std::size_t i = 0;
    for (; i + 3 < run.lines.size(); ++i) {
      const std::string& line = run.lines[i];
      if (begins(line, "info currmove ")) {
        // Only after the first second; when it comes, a root move and its place.
        std::vector<std::string> w = words(line);
        ASSERT_EQ(w.size(), 5u) << line;
        EXPECT_EQ(w[3], "currmovenumber") << line;
        EXPECT_EQ(legal_texts(c.fen).count(w[2]), 1u) << line;
        int number = std::atoi(w[4].c_str());
        EXPECT_TRUE(number >= 1 && number <= static_cast<int>(legal_texts(c.fen).size())) << line;
        continue;
      }
      if (begins(line, "info hashfull ") || begins(line, "info time "))
        continue;  // the once-a-second lines may come at any moment
      if (begins(line, "info depth ") && line.find(" seldepth ") == std::string::npos) {
        EXPECT_FALSE(in_iteration) << line;
        EXPECT_EQ(line, "info depth " + std::to_string(depth + 1));
        ++depth;
        in_iteration = true;
        had_line = false;
      } else if (begins(line, "info multipv ")) {
        EXPECT_TRUE(in_iteration) << line;
        EXPECT_EQ(field(line, "depth"), std::to_string(depth)) << line;
        EXPECT_EQ(field(line, "multipv"), "1") << line;
        EXPECT_FALSE(field(line, "seldepth").empty()) << line;
        EXPECT_FALSE(pv_moves(line).empty()) << line;
        had_line = true;
      } else if (begins(line, "info depth ")) {
        EXPECT_TRUE(in_iteration && had_line) << line;
        EXPECT_EQ(field(line, "depth"), std::to_string(depth)) << line;
        EXPECT_FALSE(field(line, "nps").empty()) << line;
        in_iteration = false;
      } else {
        ADD_FAILURE() << "unexpected line: " << line;
      }
    }
    EXPECT_EQ(depth, c.depth);
    EXPECT_FALSE(in_iteration);
    const std::size_t n = run.lines.size();
    EXPECT_TRUE(begins(run.lines[n - 3], "info time ")) << run.lines[n - 3];
    EXPECT_NE(run.lines[n - 3].find(" cpuload "), std::string::npos);
    EXPECT_TRUE(begins(run.lines[n - 2], "info hashfull ")) << run.lines[n - 2];
    std::vector<std::string> best = words(run.bestmove);
    ASSERT_EQ(best.size(), 4u) << run.bestmove;
    EXPECT_EQ(best[2], "ponder");
    EXPECT_EQ(legal_texts(c.fen).count(best[1]), 1u) << run.bestmove;
    EXPECT_EQ(legal_texts(c.fen, {best[1]}).count(best[3]), 1u) << run.bestmove;
  }
}

TEST(search_uci, mates_are_found_and_reported_in_moves) {
  struct mate_case {
    const char* fen;
    const char* go;
    const char* score;
    const char* best;
  };
  const mate_case cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go depth 4", "score mate 1", "a1a8"},
      {"2r3k1/5ppp/8/8/8/8/3Q1PPP/3R2K1 w - - 0 1", "go depth 6", "score mate 2", "d2d8"},
      {"1rr3k1/5ppp/8/8/8/3Q4/3R1PPP/3R2K1 w - - 0 1", "go depth 8", "score mate 3", "d3d8"},
      {"2rQ2k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 1 1", "go depth 6", "score mate -1", "c8d8"},
      // go mate N searches 2N - 1 plies: just enough
      {"2r3k1/5ppp/8/8/8/8/3Q1PPP/3R2K1 w - - 0 1", "go mate 2", "score mate 2", "d2d8"},
      {"1rr3k1/5ppp/8/8/8/3Q4/3R1PPP/3R2K1 w - - 0 1", "go mate 3", "score mate 3", "d3d8"},
  };
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine));
  for (const mate_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fen << " " << c.go);
    search_run run = run_search(engine, std::string("position fen ") + c.fen, c.go);
    std::string last;
    for (const std::string& line : run.lines)
      if (begins(line, "info multipv ")) last = line;
    EXPECT_NE(last.find(std::string(" ") + c.score + " time "), std::string::npos) << last;
    EXPECT_EQ(bestmove_word(run.bestmove), c.best);
  }
}

TEST(search_uci, mate_scores_survive_the_table_between_searches) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine));
  for (int run_index = 0; run_index < 2; ++run_index) {
    SCOPED_TRACE(run_index);
    search_run run = run_search(engine, "position fen 2r3k1/5ppp/8/8/8/8/3Q1PPP/3R2K1 w - - 0 1", "go depth 10");
    std::string last;
    for (const std::string& line : run.lines)
      if (begins(line, "info multipv ")) last = line;
    EXPECT_NE(last.find(" score mate 2 time "), std::string::npos) << last;
    EXPECT_NE(last.find(" pv d2d8 c8d8 d1d8"), std::string::npos) << last;
    EXPECT_EQ(bestmove_word(run.bestmove), "d2d8");
  }
  search_run mated = run_search(engine, "position fen 2rQ2k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 1 1", "go depth 10");
  std::string last;
  for (const std::string& line : mated.lines)
    if (begins(line, "info multipv ")) last = line;
  EXPECT_NE(last.find(" score mate -1 time "), std::string::npos) << last;
}

TEST(search_uci, root_without_legal_moves_answers_the_null_move) {
  struct none_case {
    const char* name;
    const char* fen;
  };
  const none_case cases[] = {
      {"checkmated", "R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1"},
      {"stalemated", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"},
  };
  uci_process engine;
  // An earlier search of two lines must leave nothing behind.
  ASSERT_TRUE(uci_start_ready(engine, {"setoption name MultiPV value 2"}));
  run_search(engine, "position startpos", "go depth 4");
  for (const none_case& c : cases) {
    SCOPED_TRACE(c.name);
    search_run run = run_search(engine, std::string("position fen ") + c.fen, "go depth 5");
    EXPECT_EQ(run.bestmove, "bestmove 0000");
    EXPECT_EQ(count_prefix(run.lines, "info depth "), 0);
    EXPECT_EQ(count_prefix(run.lines, "info multipv "), 0);
  }
}

TEST(search_uci, multipv_lines_are_distinct_and_in_score_order) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {"setoption name MultiPV value 3"}));
  // Close scores in one, a queen to take far ahead of the rest in the other.
  for (const std::string fen : {"r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
                                "rnb1kbnr/pppp1ppp/8/4p1q1/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"}) {
    SCOPED_TRACE(fen);
    search_run run = run_search(engine, "position fen " + fen, "go depth 7");
    std::vector<std::vector<std::string>> blocks = final_blocks(run.lines);
    ASSERT_EQ(blocks.size(), 7u);
    // One "info depth N" per depth, however many lines it searches.
    for (int d = 1; d <= 7; ++d) {
      int heads = 0;
      for (const std::string& line : run.lines) heads += line == "info depth " + std::to_string(d);
      EXPECT_EQ(heads, 1) << d;
    }
    for (std::size_t d = 0; d < blocks.size(); ++d) {
      SCOPED_TRACE(testing::Message() << "depth " << d + 1);
      ASSERT_EQ(blocks[d].size(), 3u);
      std::set<std::string> first_moves;
      for (std::size_t j = 0; j < 3; ++j) {
        const std::string& line = blocks[d][j];
        EXPECT_EQ(field(line, "multipv"), std::to_string(j + 1)) << line;
        EXPECT_EQ(field(line, "depth"), std::to_string(d + 1)) << line;
        first_moves.insert(pv_moves(line).at(0));
        // Every line ends its depth with an exact score of its own.
        EXPECT_EQ(line.find("bound"), std::string::npos) << line;
        if (j > 0) {
          EXPECT_GE(score_rank(blocks[d][j - 1]), score_rank(line)) << line;
        }
      }
      EXPECT_EQ(first_moves.size(), 3u);
      for (const std::string& move : first_moves) EXPECT_EQ(legal_texts(fen).count(move), 1u);
    }
  }
}

// Every block of lines an analysis prints, not just the last of each depth:
// each root move named once; the lines of the depth being searched first,
// best first; then lines of the depth before, best first, each exactly as
// that depth last showed the same move (its own older line, never another
// move's). A best move that changes at the new depth used to leave its old
// line beside the new one and drop a candidate.
TEST(search_uci, multipv_blocks_name_each_move_once_over_a_whole_analysis) {
  struct analysis_case {
    const char* fen;
    int depth;
  };
  const analysis_case cases[] = {
      {start_fen, 12},
      {"r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3", 10},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 14},
      {"2rq1rk1/pp1bppbp/3p1np1/4n3/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 12", 8},
  };
  // A line without its place in the block: "depth ... pv ...".
  auto own_part = [](const std::string& line) { return line.substr(line.find(" depth ")); };
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {"setoption name MultiPV value 3"}));
  int blocks = 0;
  int mixed_blocks = 0;
  for (const analysis_case& c : cases) {
    SCOPED_TRACE(c.fen);
    search_run run = run_search(engine, std::string("position fen ") + c.fen, "go depth " + std::to_string(c.depth));
    // The lines of the last block of each depth, by first move.
    std::map<int, std::map<std::string, std::string>> shown;
    std::vector<std::string> block;
    auto check_block = [&]() {
      if (block.empty()) return;
      ++blocks;
      SCOPED_TRACE(testing::Message() << "block ending " << block.back());
      ASSERT_EQ(block.size(), 3u);
      const int top = std::atoi(field(block[0], "depth").c_str());
      std::set<std::string> moves;
      std::map<std::string, std::string> lines;
      bool older = false;
      for (std::size_t j = 0; j < block.size(); ++j) {
        const std::string& line = block[j];
        EXPECT_EQ(field(line, "multipv"), std::to_string(j + 1)) << line;
        const std::string move = pv_moves(line).at(0);
        EXPECT_TRUE(moves.insert(move).second) << "repeated: " << line;
        lines[move] = own_part(line);
        const int depth = std::atoi(field(line, "depth").c_str());
        if (depth == top) {
          EXPECT_FALSE(older) << "a line of the new depth after an older one: " << line;
          if (j > 0) {
            EXPECT_GE(score_rank(block[j - 1]), score_rank(line)) << line;
          }
          continue;
        }
        ASSERT_EQ(depth, top - 1) << line;
        if (older) {
          EXPECT_GE(score_rank(block[j - 1]), score_rank(line)) << line;
        }
        older = true;
        ++mixed_blocks;
        const auto previous = shown[depth].find(move);
        ASSERT_NE(previous, shown[depth].end()) << "no line of depth " << depth << " showed " << line;
        EXPECT_EQ(previous->second, own_part(line));
      }
      shown[top] = lines;
      block.clear();
    };
    for (const std::string& line : run.lines) {
      if (begins(line, "info multipv ")) {
        if (field(line, "multipv") == "1") check_block();
        block.push_back(line);
      } else if (!block.empty()) {
        check_block();
      }
    }
    check_block();
  }
  // The analyses must show enough for the rules above to be tried.
  EXPECT_GT(blocks, 100);
  EXPECT_GT(mixed_blocks, 30);
}

TEST(search_uci, multipv_above_the_legal_move_count_reports_every_move) {
  // Three legal moves: Kg2 is attacked by the bishop, so Kh2, Kg1 and Kf2.
  const std::string fen = "7k/8/8/8/8/8/8/4b2K w - - 0 1";
  ASSERT_EQ(legal_texts(fen).size(), 3u);
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {"setoption name MultiPV value 5"}));
  search_run run = run_search(engine, "position fen " + fen, "go depth 4");
  std::vector<std::vector<std::string>> blocks = final_blocks(run.lines);
  ASSERT_EQ(blocks.size(), 4u);
  for (const std::vector<std::string>& block : blocks) {
    ASSERT_EQ(block.size(), 3u);
    std::set<std::string> moves;
    for (const std::string& line : block) moves.insert(pv_moves(line).at(0));
    EXPECT_EQ(moves, legal_texts(fen));
  }
  EXPECT_EQ(count_prefix(run.lines, "info multipv 4 "), 0);
}

TEST(search_uci, bound_words_follow_the_score) {
  // Positions whose scores move between iterations, so that aspiration
  // windows fail one way or the other.
  const char* const fens[] = {
      "r3r1k1/pp3pbp/1qp3p1/2B5/2BP2b1/Q1n2N2/P4PPP/3R1K1R b - - 0 17",
      "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 12",
      "4k3/8/8/3PK3/8/8/r7/7R b - - 0 1",
  };
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine));
  int lower = 0;
  int upper = 0;
  for (const char* fen : fens) {
    search_run run = run_search(engine, std::string("position fen ") + fen, "go depth 8");
    for (const std::string& line : run.lines) {
      if (!begins(line, "info multipv ")) continue;
      std::vector<std::string> w = words(line);
      // info multipv N depth D seldepth S score cp|mate V [bound] time ...
      ASSERT_GE(w.size(), 11u) << line;
      EXPECT_EQ(w[7], "score") << line;
      EXPECT_TRUE(w[8] == "cp" || w[8] == "mate") << line;
      const std::string& after = w[10];
      if (after == "lowerbound") ++lower;
      if (after == "upperbound") ++upper;
      EXPECT_TRUE(after == "time" || ((after == "lowerbound" || after == "upperbound") && w[11] == "time")) << line;
    }
    // Whatever the windows did, the last line of the search is exact.
    std::string last;
    for (const std::string& line : run.lines)
      if (begins(line, "info multipv ")) last = line;
    EXPECT_EQ(last.find("bound"), std::string::npos) << fen << ": " << last;
  }
  EXPECT_GT(lower, 0);
  EXPECT_GT(upper, 0);
}

TEST(search_uci, same_search_twice_from_a_cleared_table_is_identical) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine));
  std::vector<long long> nodes;
  std::vector<std::string> best;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(uci_send(engine, "ucinewgame"));
    search_run run = run_search(
        engine, "position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8", "go depth 8");
    ASSERT_GE(run.lines.size(), 3u);
    nodes.push_back(info_nodes(run.lines[run.lines.size() - 3]));
    best.push_back(run.bestmove);
  }
  EXPECT_GT(nodes[0], 0);
  EXPECT_EQ(nodes[0], nodes[1]);
  EXPECT_EQ(best[0], best[1]);
}
