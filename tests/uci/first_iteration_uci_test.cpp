// A board no game reaches, where every man can take another, makes the first
// iteration alone run for seconds. Stop and the hard time limit must still end
// the search with a move of the position, long before that iteration would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/uci_search.h"

namespace {

const char* const capture_storm = "position fen bbbbbbbb/bbbkbbbb/8/8/8/8/BBBBBBBK/BBBBBBBB w - - 0 1";

// Far below the seconds the first iteration takes here (and far more in the
// sanitizer build), far above the few thousand nodes to the next poll.
constexpr int answer_ms = 3000;

void expect_a_move(const std::vector<std::string>& seen) {
  ASSERT_FALSE(seen.empty());
  const std::string word = bestmove_word(seen.back());
  EXPECT_EQ(word.size(), 4u) << seen.back();
  EXPECT_NE(word, "0000");
}

TEST(first_iteration, stop_ends_it) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {capture_storm}));
  ASSERT_TRUE(uci_send(engine, "go infinite"));
  ASSERT_TRUE(uci_send(engine, "stop"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, answer_ms));
  expect_a_move(seen);
  EXPECT_TRUE(uci_sync(engine));
  EXPECT_FALSE(sanitizer_reported(engine));
}

TEST(first_iteration, movetime_ends_it) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {capture_storm}));
  ASSERT_TRUE(uci_send(engine, "go movetime 100"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, answer_ms));
  expect_a_move(seen);
  EXPECT_TRUE(uci_sync(engine));
}

}  // namespace
