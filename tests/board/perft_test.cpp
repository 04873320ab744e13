// Move generation counted against the published perft figures, and the
// perft tool's output as other programs read it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/perft.h"
#include "support/board_helpers.h"
#include "support/uci_harness.h"

namespace {
struct perft_case {
  std::string fen;
  std::vector<std::uint64_t> counts;  // counts[d - 1] for depth d
};

std::vector<perft_case> read_perft_file() {
  std::ifstream in(VELMOR_SOURCE_DIR "/../shared/data/perft.epd");
  std::vector<perft_case> cases;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t cut = line.find(" ;");
    if (cut == std::string::npos) continue;
    perft_case c;
    c.fen = line.substr(0, cut);
    std::istringstream fields(line.substr(cut));
    std::string tag;
    std::uint64_t n;
    while (fields >> tag >> n) c.counts.push_back(n);
    cases.push_back(c);
  }
  return cases;
}

void check_depths(std::uint64_t max_nodes) {
  const std::vector<perft_case> cases = read_perft_file();
  ASSERT_GE(cases.size(), 6u);
  for (const perft_case& c : cases) {
    board_state& b = test_board(c.fen.c_str());
    for (std::size_t d = 1; d <= c.counts.size(); ++d) {
      if (c.counts[d - 1] > max_nodes) break;
      EXPECT_EQ(perft(b, static_cast<int>(d)), c.counts[d - 1]) << c.fen << " depth " << d;
    }
  }
}
}  // namespace

TEST(board_perft, shallow_depths_of_every_position) { check_depths(250000); }

// Run with the slow label (see README): every depth of the file.
TEST(board_perft_full, DISABLED_every_depth_of_every_position) { check_depths(~0ULL); }

// The stoppable count: the same figures when never stopped, and the board
// whole again after a stop however deep it came.
int stop_after = 0;
bool stop_countdown() { return --stop_after < 0; }

TEST(board_perft, a_stoppable_count_agrees_and_leaves_the_board_whole) {
  for (const perft_case& c : read_perft_file()) {
    board_state& b = test_board(c.fen.c_str());
    const board_state before = b;
    for (int asks : {0, 1, 5, 15, 1000000}) {
      stop_after = asks;
      std::uint64_t nodes = 0;
      const bool whole = perft_stoppable(b, 4, stop_countdown, nodes);
      EXPECT_EQ(board_difference(b, before), "") << c.fen << " after " << asks << " asks";
      // Whole exactly when the test never answered true.
      EXPECT_EQ(whole, stop_after >= 0) << c.fen << " after " << asks << " asks";
      EXPECT_TRUE(asks != 0 || !whole) << c.fen << ": a stop at the first ask";
      EXPECT_TRUE(asks != 1000000 || whole) << c.fen << ": never stopped";
      if (whole) {
        EXPECT_EQ(nodes, perft(b, 4)) << c.fen;
      }
    }
  }
}

TEST(board_perft, tool_prints_root_moves_then_the_total) {
  int status = -1;
  std::string errors;
  std::vector<std::string> lines = uci_run_script("", &status, &errors, {"perft", "3"});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors, "");
  ASSERT_EQ(lines.size(), 22u);
  // Root moves in legal-list order: knights first, then the pawns.
  EXPECT_EQ(lines[0], "b1a3: 400");
  EXPECT_EQ(lines[3], "g1h3: 400");
  EXPECT_EQ(lines[4], "a2a3: 380");
  EXPECT_EQ(lines[17], "g2g4: 421");
  EXPECT_EQ(lines[19], "h2h4: 420");
  EXPECT_EQ(lines[20], "");
  EXPECT_EQ(lines[21], "Nodes searched: 8902");

  // The FEN as one argument or spread over several gives the same result.
  const std::string fen = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
  std::vector<std::string> one = uci_run_script("", &status, nullptr, {"perft", "2", fen});
  EXPECT_EQ(status, 0);
  std::vector<std::string> arguments = {"perft", "2"};
  std::istringstream words(fen);
  for (std::string w; words >> w;) arguments.push_back(w);
  std::vector<std::string> many = uci_run_script("", &status, nullptr, arguments);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(one, many);
  ASSERT_EQ(one.size(), 16u);
  EXPECT_EQ(one.back(), "Nodes searched: 191");

  lines = uci_run_script("", &status, nullptr, {"perft", "0"});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lines, std::vector<std::string>{"Nodes searched: 1"});

  // A promotion shows its letter.
  lines = uci_run_script("", &status, nullptr, {"perft", "1", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"});
  EXPECT_EQ(lines[0], "e1d1: 1");
  bool promotion_seen = false;
  for (const std::string& l : lines) promotion_seen |= l == "b7b8n: 1";
  EXPECT_TRUE(promotion_seen);

  lines = uci_run_script("", &status, &errors, {"perft"});
  EXPECT_EQ(status, 1);
  lines = uci_run_script("", &status, &errors, {"perft", "x1"});
  EXPECT_EQ(status, 1);
}
