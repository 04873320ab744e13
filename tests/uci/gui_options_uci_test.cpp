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

// A value resent under the same name is no change: nothing is reopened or
// reloaded, and nothing is said.
TEST(gui_options, a_value_resent_under_its_name_changes_nothing) {
  const std::string book = VELMOR_SOURCE_DIR "/../shared/data/books/performance.bin";
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine));
  EXPECT_EQ(set(engine, "setoption name OwnBook value false"), std::vector<std::string>{"readyok"})
      << "the value uci_start_ready sent";
  for (const char* line : {"setoption name BookFile value performance.bin",
                           "setoption name Bitbases Path value c:/egbb/", "setoption name Hash value 16"})
    EXPECT_EQ(set(engine, line), std::vector<std::string>{"readyok"}) << line;
  EXPECT_EQ(set(engine, "setoption name OwnBook value true").size(), 2u) << "a change is still reported";
}

// Scid sends every option at each start: the user's "Number of Threads"
// and then "Threads" at its default. The name changed last counts, both
// names list the count in use, and the next start changes nothing.
TEST(gui_options, scid_sending_both_thread_names_keeps_the_users_count) {
  uci_process engine;
  ASSERT_TRUE(uci_start(engine));
  auto scid_start = [&engine] {
    std::vector<std::string> lines = listing(engine);
    for (const char* line : {"setoption name Hash value 16", "setoption name OwnBook value false",
                             "setoption name Number of Threads value 4", "setoption name Threads value 1"})
      EXPECT_TRUE(uci_send(engine, line));
    lines = listing(engine);
    EXPECT_TRUE(has_line(lines, "option name Number of Threads type spin default 4 min 1 max 16"));
    EXPECT_TRUE(has_line(lines, "option name Threads type spin default 4 min 1 max 16"));
  };
  auto fresh_search = [&engine] {
    EXPECT_TRUE(uci_send(engine, "ucinewgame"));
    EXPECT_TRUE(uci_send(engine, "position startpos"));
    return search_nodes(engine, "go depth 6");
  };
  scid_start();
  const long long four_threads = fresh_search();
  ASSERT_TRUE(uci_send(engine, "setoption name Number of Threads value 1"));
  const long long one_thread = fresh_search();
  ASSERT_GT(one_thread, 0);
  EXPECT_GT(four_threads, one_thread) << "no helper thread searched";
  // The next session: "Number of Threads" 4 differs from the 1 sent last
  // under it, "Threads" 1 is what was sent last under its name.
  scid_start();
  EXPECT_GT(fresh_search(), one_thread) << "no helper thread searched";
}

// While a search runs (go infinite) or its result waits (go ponder), no
// option changes, and each setoption says so; afterwards they work again.
TEST(gui_options, options_sent_during_a_search_change_nothing_and_say_so) {
  const std::vector<std::string> options = {"Hash",    "Clear Hash", "BookFile",      "OwnBook",     "Threads",
                                            "MultiPV", "Material",   "Bitbases Path", "UCI_Chess960"};
  const std::vector<std::string> defaults = {"option name Hash type spin default 16 min 4 max ",
                                             "option name BookFile type string default performance.bin",
                                             "option name OwnBook type check default false",
                                             "option name Threads type spin default 1 min 1 max 16",
                                             "option name MultiPV type spin default 1 min 1 max 10",
                                             "option name Material type spin default 100 min 0 max 400",
                                             "option name Bitbases Path type string default c:/egbb/",
                                             "option name UCI_Chess960 type check default false"};
  for (const char* go : {"go infinite", "go ponder depth 1 wtime 60000 btime 60000"}) {
    SCOPED_TRACE(go);
    uci_process engine;
    ASSERT_TRUE(uci_start_ready(engine, {"position startpos"}));
    ASSERT_TRUE(uci_send(engine, go));
    std::vector<std::string> seen;
    ASSERT_TRUE(uci_wait_for(engine, "info depth 1", &seen));
    std::vector<std::string> expected;
    for (const std::string& name : options) {
      ASSERT_TRUE(uci_send(engine, "setoption name " + name + " value 3"));
      expected.push_back("info string option " + name + " not changed: a search is running");
    }
    seen.clear();
    ASSERT_TRUE(uci_sync(engine, &seen));
    std::vector<std::string> said;
    for (const std::string& line : seen)
      if (starts_with(line, "info string ")) said.push_back(line);
    EXPECT_EQ(said, expected);
    std::vector<std::string> lines = listing(engine);
    for (const std::string& line : defaults) {
      bool found = false;
      for (const std::string& l : lines) found = found || starts_with(l, line);
      EXPECT_TRUE(found) << line;
    }
    ASSERT_TRUE(uci_send(engine, "stop"));
    ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen));
    EXPECT_EQ(set(engine, "setoption name MultiPV value 3"), std::vector<std::string>{"readyok"});
    EXPECT_TRUE(has_line(listing(engine), "option name MultiPV type spin default 3 min 1 max 10"));
  }
}
