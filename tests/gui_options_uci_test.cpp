// The options testers, bots and GUIs set without asking (Threads, Move
// Overhead, Clear Hash), and what the engine says when a book or the
// bitbase library does or does not open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/uci_search.h"

namespace {

std::vector<std::string> listing(uci_process& engine) {
  std::vector<std::string> seen;
  EXPECT_TRUE(uci_send(engine, "uci"));
  EXPECT_TRUE(uci_wait_for(engine, "uciok", &seen));
  return seen;
}

long long search_nodes(uci_process& engine, const std::string& command) { return uci_search(engine, command).nodes; }

// The setting's lines up to readyok.
std::vector<std::string> set(uci_process& engine, const std::string& line) {
  std::vector<std::string> seen;
  EXPECT_TRUE(uci_send(engine, line));
  EXPECT_TRUE(uci_sync(engine, &seen));
  return seen;
}

}  // namespace

// Threads and Number of Threads are one setting: the last one set counts,
// before and after the deferred set-up, and the engine searches with it.
TEST(gui_options, threads_is_the_thread_count_under_its_common_name) {
  uci_process engine;
  ASSERT_TRUE(uci_start(engine));
  ASSERT_TRUE(uci_send(engine, "setoption name Number of Threads value 2"));
  ASSERT_TRUE(uci_send(engine, "setoption name Threads value 3"));
  std::vector<std::string> lines = listing(engine);
  EXPECT_TRUE(has_line(lines, "option name Number of Threads type spin default 3 min 1 max 16"));
  EXPECT_TRUE(has_line(lines, "option name Threads type spin default 3 min 1 max 16"));
  ASSERT_TRUE(uci_send(engine, "setoption name OwnBook value false"));
  ASSERT_TRUE(uci_send(engine, "setoption name Hash value 16"));
  // One thread from empty tables searches the same tree every time; more
  // threads add their own nodes to the total. So the total tells whether
  // the pool really has the count last set.
  auto fresh_search = [&engine] {
    EXPECT_TRUE(uci_send(engine, "ucinewgame"));
    EXPECT_TRUE(uci_send(engine, "position startpos"));
    return search_nodes(engine, "go depth 6");
  };
  ASSERT_TRUE(uci_send(engine, "setoption name Threads value 1"));
  const long long one_thread = fresh_search();
  ASSERT_GT(one_thread, 0);
  struct thread_case {
    const char* line;
    int threads;
  };
  for (const thread_case& c :
       {thread_case{"setoption name Threads value 4", 4}, thread_case{"setoption name Number of Threads value 1", 1},
        thread_case{"setoption name threads value 40", 16}, thread_case{"setoption name Threads value 2", 2}}) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(uci_send(engine, c.line));
    const long long nodes = fresh_search();
    if (c.threads == 1)
      EXPECT_EQ(nodes, one_thread);
    else
      EXPECT_GT(nodes, one_thread) << "no helper thread searched";
  }
  lines = listing(engine);
  EXPECT_TRUE(has_line(lines, "option name Number of Threads type spin default 2 min 1 max 16"));
  EXPECT_TRUE(has_line(lines, "option name Threads type spin default 2 min 1 max 16"));
}

// Clear Hash and ucinewgame forget the earlier search: with one thread the
// same search then takes exactly the same nodes as the first time, where a
// kept table saves nodes.
TEST(gui_options, clear_hash_and_ucinewgame_empty_the_tables) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {"position startpos moves e2e4 e7e5 g1f3"}));
  const long long first = search_nodes(engine, "go depth 8");
  ASSERT_GT(first, 0);
  EXPECT_NE(search_nodes(engine, "go depth 8"), first) << "the table kept nothing";
  EXPECT_EQ(set(engine, "setoption name Clear Hash"), std::vector<std::string>{"readyok"});
  EXPECT_EQ(search_nodes(engine, "go depth 8"), first);
  ASSERT_TRUE(uci_send(engine, "ucinewgame"));
  EXPECT_EQ(search_nodes(engine, "go depth 8"), first);
  // Some GUIs send a button with a value: it still acts.
  ASSERT_TRUE(uci_send(engine, "setoption name Clear Hash value "));
  EXPECT_EQ(search_nodes(engine, "go depth 8"), first);
}

// Move Overhead is the clock reserve: the default keeps today's one second,
// which leaves nothing to think with at bullet; 50 ms leaves a real search.
TEST(gui_options, move_overhead_sets_the_clock_reserve) {
  struct overhead_case {
    int overhead_ms;
    bool deeper_than_one;
  };
  for (const overhead_case& c : {overhead_case{1000, false}, overhead_case{50, true}}) {
    SCOPED_TRACE(c.overhead_ms);
    uci_process engine;
    ASSERT_TRUE(uci_start_ready(
        engine, {"setoption name Move Overhead value " + std::to_string(c.overhead_ms), "position startpos"}));
    std::vector<std::string> seen;
    ASSERT_TRUE(uci_send(engine, "go wtime 1000 btime 1000 winc 100 binc 100"));
    ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, 5000));
    EXPECT_EQ(count_prefix(seen, "info depth 2 seldepth") > 0, c.deeper_than_one);
  }
}

// Whether the book opened, and whether the bitbase library loaded, is said
// when the option that names them changes.
TEST(gui_options, book_and_bitbase_loading_is_reported) {
  const std::string book = VELMOR_SOURCE_DIR "/../shared/data/books/performance.bin";
  const std::string stub = VELMOR_EGBB_STUB;
  const std::string stub_dir = stub.substr(0, stub.size() - std::string("egbbso.so").size());
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine));
  struct report_case {
    std::string line;
    std::vector<std::string> said;  // before readyok
  };
  const report_case cases[] = {
      {"setoption name BookFile value /nonexistent/book.bin", {"info string book off"}},
      {"setoption name OwnBook value true", {"info string book /nonexistent/book.bin not opened"}},
      {"setoption name BookFile value " + book, {"info string book " + book + " opened, 92954 entries"}},
      {"setoption name OwnBook value false", {"info string book off"}},
      {"setoption name Bitbases Path value /nonexistent/egbb/",
       {"info string EgbbProbe not Loaded!", "info string bitbases not loaded from /nonexistent/egbb/"}},
      {"setoption name Bitbases Path value " + stub_dir, {"info string bitbases loaded from " + stub_dir}},
      // Other options say nothing.
      {"setoption name MultiPV value 2", {}},
  };
  for (const report_case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> expected = c.said;
    expected.push_back("readyok");
    EXPECT_EQ(set(engine, c.line), expected);
  }
  std::vector<std::string> seen = set(engine, "setoption name OwnBook value true");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].rfind("info string book " + book + " opened, ", 0), 0u) << seen[0];
}
