// The search options through the engine's pipes: every one is read again at
// the next go, changes the tree the search walks, and leaves the search
// sound (mates are still found); back at its default the tree is the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/uci_search.h"

namespace {

// Runs the same fixed-depth searches on one engine process under different option settings and
// compares node counts, best moves and mate reports. The search helper boils the engine's output
// down to a result, which both tests judge. The first test takes a baseline at the defaults, then
// changes one option at a time and puts it back before the next row. The second test switches
// several options off together at startup.
struct result {
  std::string bestmove;
  // Stays -1 when no report line arrives, so a missing count can't pass for a real one.
  long long nodes = -1;
  bool mate_reported = false;
};

// From a cleared table, so that equal settings give equal trees.
result search(uci_process& engine, const std::string& position, int depth) {
  result r;
  // These are EXPECT checks because ASSERT can't be used in a function that returns a value; after
  // a failure the caller gets whatever fields were filled.
  EXPECT_TRUE(uci_send(engine, "ucinewgame"));
  EXPECT_TRUE(uci_send(engine, position));
  EXPECT_TRUE(uci_send(engine, "go depth " + std::to_string(depth)));
  std::vector<std::string> seen;
  EXPECT_TRUE(uci_wait_for(engine, "bestmove", &seen));
  for (const std::string& line : seen) {
    // Each match overwrites the one before, so the count kept is from the last report before
    // bestmove.
    if (line.rfind("info time ", 0) == 0) r.nodes = info_nodes(line);
    if (line.find(" score mate ") != std::string::npos) r.mate_reported = true;
  }
  if (!seen.empty()) r.bestmove = bestmove_word(seen.back());
  return r;
}

const char* const middlegame = "position fen r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8";
const char* const mate_in_two = "position fen 2r3k1/5ppp/8/8/8/8/3Q1PPP/3R2K1 w - - 0 1";

}  // namespace

TEST(search_options_uci, each_option_changes_the_tree_and_keeps_mates) {
  struct row {
    const char* name;
    const char* value;
    const char* back;  // the default
  };
  // A value in the last column that differs from the engine's default would fail the final node
  // comparison of its row and skew the rows after it.
  const row rows[] = {
      {"NullMove Pruning", "Never", "Always"}, {"NullMove Pruning", "Fail High", "Always"},
      {"NullMove Reduction", "1", "3"},        {"Verification Search", "Never", "Always"},
      {"Verification Reduction", "2", "5"},    {"History Pruning", "false", "true"},
      {"History Threshold", "100", "70"},      {"Futility Pruning", "false", "true"},
      {"Futility Margin", "300", "100"},       {"Extended Futility Margin", "0", "200"},
      {"Delta Pruning", "false", "true"},      {"Delta Margin", "300", "50"},
      {"Quiescence Check Plies", "0", "1"},    {"Quiescence Check Plies", "2", "1"},
  };
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine));
  const result base = search(engine, middlegame, 7);
  // Without this, two searches lacking a report would compare equal at -1 in the check for the
  // restored default.
  ASSERT_GT(base.nodes, 0);
  for (const row& r : rows) {
    const std::string set = std::string("setoption name ") + r.name + " value ";
    ASSERT_TRUE(uci_send(engine, set + r.value));
    const result changed = search(engine, middlegame, 7);
    EXPECT_NE(changed.nodes, base.nodes) << r.name << " " << r.value;
    EXPECT_FALSE(changed.bestmove.empty()) << r.name << " " << r.value;
    // The mate takes three plies, d2d8 c8d8 d1d8, so depth 6 leaves room to spare.
    const result mate = search(engine, mate_in_two, 6);
    EXPECT_EQ(mate.bestmove, "d2d8") << r.name << " " << r.value;
    EXPECT_TRUE(mate.mate_reported) << r.name << " " << r.value;
    ASSERT_TRUE(uci_send(engine, set + r.back));
    EXPECT_EQ(search(engine, middlegame, 7).nodes, base.nodes) << r.name << " back to " << r.back;
  }
  EXPECT_FALSE(sanitizer_reported(engine));
}

TEST(search_options_uci, everything_off_still_plays_and_mates) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(
      engine, {"setoption name NullMove Pruning value Never", "setoption name History Pruning value false",
               "setoption name History Threshold value 0", "setoption name Futility Pruning value false",
               "setoption name Delta Pruning value false", "setoption name Quiescence Check Plies value 0"}));
  const result mate = search(engine, mate_in_two, 5);
  EXPECT_EQ(mate.bestmove, "d2d8");
  EXPECT_TRUE(mate.mate_reported);
  const result plain = search(engine, "position startpos", 6);
  // An empty bestmove also fails here, since it counts 0.
  EXPECT_EQ(start_position_moves().count(plain.bestmove), 1u) << plain.bestmove;
  EXPECT_FALSE(sanitizer_reported(engine));
}
