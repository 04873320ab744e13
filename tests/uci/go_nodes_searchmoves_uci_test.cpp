// go nodes and go searchmoves through the engine's pipes, in the forms
// testers and python-chess send them ("go nodes N", "go depth D searchmoves
// m1 m2", MultiPV among the listed moves).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "control/time_manager.h"
#include "support/uci_search.h"

namespace {

const char* const middlegame = "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

}  // namespace

// The limit is reached and overshot by less than one check interval, for
// every size from a first iteration's worth upwards (several threads: the
// threads_node_limit tests, which also run under ThreadSanitizer).
TEST(go_nodes, stops_at_the_node_limit) {
  struct nodes_case {
    int threads;
    long long limit;
  };
  const nodes_case cases[] = {{1, 1}, {1, 300}, {1, 20000}, {1, 150000}};
  for (const nodes_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.limit) + " nodes");
    uci_process engine;
    ASSERT_TRUE(uci_start_ready(engine, {"setoption name Threads value " + std::to_string(c.threads), middlegame}));
    uci_search_answer answer = uci_search(engine, "go nodes " + std::to_string(c.limit));
    EXPECT_FALSE(answer.bestmove.empty());
    EXPECT_NE(answer.bestmove, "0000");
    EXPECT_GE(answer.nodes, c.limit);
    EXPECT_LE(answer.nodes, c.limit + static_cast<long long>(c.threads) * node_limit_poll_nodes);
  }
}

// With one thread the same go nodes on the same position answers the same
// move with the same node count: in a new process, or after ucinewgame.
TEST(go_nodes, one_thread_repeats_exactly) {
  for (const char* position : {"position startpos", middlegame}) {
    SCOPED_TRACE(position);
    std::vector<uci_search_answer> answers;
    for (int run = 0; run < 2; ++run) {
      uci_process engine;
      ASSERT_TRUE(uci_start_ready(engine, {position}));
      answers.push_back(uci_search(engine, "go nodes 30000"));
      ASSERT_TRUE(uci_send(engine, "ucinewgame"));
      ASSERT_TRUE(uci_send(engine, position));
      answers.push_back(uci_search(engine, "go nodes 30000"));
    }
    for (const uci_search_answer& answer : answers) {
      EXPECT_EQ(answer.bestmove, answers[0].bestmove);
      EXPECT_EQ(answer.nodes, answers[0].nodes);
    }
  }
}

// A node limit beside other limits: whichever comes first ends the search;
// under go infinite it is noted and the result waits for stop.
TEST(go_nodes, beside_other_limits) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {middlegame}));
  uci_search_answer answer = uci_search(engine, "go depth 2 nodes 10000000");
  EXPECT_GT(count_prefix(answer.lines, "info depth 2 seldepth"), 0);
  EXPECT_EQ(count_prefix(answer.lines, "info depth 3 seldepth"), 0);
  answer = uci_search(engine, "go depth 60 nodes 5000");
  EXPECT_LE(answer.nodes, 5000 + node_limit_poll_nodes);

  ASSERT_TRUE(uci_send(engine, "go infinite nodes 2000"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_sync(engine, &seen));
  EXPECT_EQ(count_prefix(seen, "bestmove"), 0);
  answer = uci_search(engine, "stop");
  EXPECT_FALSE(answer.bestmove.empty());
}

// Only listed legal moves are searched at the root; MultiPV counts among
// them; a list with no legal move searches the whole root.
TEST(go_searchmoves, answers_among_the_listed_moves) {
  struct searchmoves_case {
    std::string position;
    int multipv;
    std::string command;
    std::set<std::string> allowed;  // empty: any legal move
    int lines;                      // variations of the last depth
  };
  const searchmoves_case cases[] = {
      // the quiet moves beside the obvious best ones
      {"position startpos", 1, "go depth 5 searchmoves a2a3 h2h3", {"a2a3", "h2h3"}, 1},
      {"position startpos", 3, "go depth 4 searchmoves a2a3 h2h3 b1a3 e7e5 e2e5", {"a2a3", "h2h3", "b1a3"}, 3},
      {"position startpos", 5, "go depth 4 searchmoves g2g3 b2b3", {"g2g3", "b2b3"}, 2},
      // the mate is not among them
      {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, "go depth 4 searchmoves g1f1 g1f2", {"g1f1", "g1f2"}, 1},
      // python-chess sends an empty root as 0000: every move
      {"position startpos", 1, "go depth 3 searchmoves 0000", {}, 1},
      // as the limit of a node-limited search too
      {"position startpos", 1, "go nodes 20000 searchmoves h2h4", {"h2h4"}, 1},
  };
  for (const searchmoves_case& c : cases) {
    SCOPED_TRACE(c.command);
    uci_process engine;
    ASSERT_TRUE(uci_start_ready(engine, {"setoption name MultiPV value " + std::to_string(c.multipv), c.position}));
    uci_search_answer answer = uci_search(engine, c.command);
    if (c.allowed.empty()) {
      EXPECT_EQ(start_position_moves().count(answer.bestmove), 1u);
      EXPECT_EQ(count_prefix(answer.lines, "info string no legal move among searchmoves"), 1);
    } else {
      EXPECT_EQ(c.allowed.count(answer.bestmove), 1u) << answer.bestmove;
    }
    // Every variation starts with an allowed move, and there are as many
    // as the listed moves allow.
    int deepest = 0;
    for (const std::string& line : answer.lines) {
      if (line.rfind("info multipv ", 0) != 0) continue;
      const std::string first = line.substr(line.find(" pv ") + 4, 4);
      if (!c.allowed.empty()) {
        EXPECT_EQ(c.allowed.count(first), 1u) << line;
      }
      deepest = std::max(deepest, std::stoi(line.substr(13)));
    }
    EXPECT_EQ(deepest, c.lines);
  }
}

// The book answers only when the whole root is searched: a book move may be
// none of the listed ones.
TEST(go_searchmoves, the_book_does_not_answer_a_narrowed_root) {
  uci_process engine;
  const std::string book_line =
      "setoption name BookFile value " VELMOR_SOURCE_DIR "/../shared/data/books/performance.bin";
  ASSERT_TRUE(uci_start_ready(engine, {book_line, "setoption name OwnBook value true", "position startpos"}));
  uci_search_answer answer = uci_search(engine, "go depth 3 searchmoves a2a3");
  EXPECT_EQ(answer.bestmove, "a2a3");
  EXPECT_GT(answer.nodes, 0);
}

// python-chess analyse(board, limit, multipv=2, root_moves=[...]) without a
// limit: MultiPV set, an infinite go with the root moves last, then stop.
TEST(go_searchmoves, infinite_analysis_of_listed_moves) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {"setoption name MultiPV value 2", "position startpos moves e2e4 e7e5"}));
  ASSERT_TRUE(uci_send(engine, "go infinite searchmoves g1f3 f1c4 a2a3"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_sync(engine, &seen));
  EXPECT_EQ(count_prefix(seen, "bestmove"), 0);
  uci_search_answer answer = uci_search(engine, "stop");
  const std::set<std::string> listed = {"g1f3", "f1c4", "a2a3"};
  EXPECT_EQ(listed.count(answer.bestmove), 1u) << answer.bestmove;
  answer.lines.insert(answer.lines.begin(), seen.begin(), seen.end());
  int variations = 0;
  for (const std::string& line : answer.lines) {
    if (line.rfind("info multipv ", 0) != 0) continue;
    ++variations;
    EXPECT_EQ(listed.count(line.substr(line.find(" pv ") + 4, 4)), 1u) << line;
  }
  EXPECT_GT(variations, 0);
}
