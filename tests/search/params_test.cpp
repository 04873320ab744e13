// Search parameters from the options, the reduction table and the root order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "control/search_state.h"
#include "protocol/options.h"
#include "search/hash_table.h"
#include "search/move_picker.h"
#include "search/params.h"
#include "support/search_fixture.h"

// The table is indexed by depth, then by move count, and holds floor(ln(depth) * ln(moves) / 3):
// depth 3 gives 0.99 at 15 moves, hence 0, and 1.02 at 16, hence 1.
TEST(search_params, reduction_table_figures) {
  struct row {
    int depth, moves, r;
  };
  const row rows[] = {{6, 6, 1},  {3, 15, 0}, {3, 16, 1}, {63, 63, 5}, {63, 2, 0}, {63, 3, 1},
                      {63, 5, 2}, {16, 3, 1}, {15, 3, 0}, {0, 40, 0},  {40, 0, 0}};
  for (const row& r : rows) EXPECT_EQ(reduction_table[r.depth][r.moves], r.r) << r.depth << "," << r.moves;
  // First move count that reduces, by depth.
  const int first[][2] = {{3, 16}, {4, 9}, {5, 7}, {6, 6}, {7, 5}, {8, 5}, {9, 4}, {15, 4}, {16, 3}, {63, 3}};
  // Each pair pins both sides of the step. At depth 15 the third move gives 0.99, so 4 is the
  // first to reduce; at depth 16 it gives 1.02, so 3 is.
  for (const auto& f : first) {
    EXPECT_EQ(reduction_table[f[0]][f[1] - 1], 0) << f[0];
    EXPECT_EQ(reduction_table[f[0]][f[1]], 1) << f[0];
  }
  // ln(1) is 0, which empties row 1 and column 1; row 2 peaks at ln(2) * ln(63) / 3 = 0.96, still
  // below one.
  for (int i = 0; i < 64; i++) {
    EXPECT_EQ(reduction_table[1][i], 0);
    EXPECT_EQ(reduction_table[i][1], 0);
    EXPECT_EQ(reduction_table[2][i], 0);
  }
  EXPECT_EQ(reduction_table[2][63], 0);
}

// The table the compiler builds is the one the maths library gives, entry
// by entry.
TEST(search_params, reduction_table_equals_the_library_logarithms) {
  for (int d = 0; d < 64; d++)
    for (int m = 0; m < 64; m++) {
      int r = 0;
      // log(0) is minus infinity, and at d = m = 0 the product would be plus infinity, which has
      // no defined conversion to int.
      if (d > 0 && m > 0) {
        const double x = std::log(static_cast<double>(d)) * std::log(static_cast<double>(m)) * (1.0 / 3.0);
        if (x >= 1.0) r = static_cast<int>(std::floor(x));
      }
      EXPECT_EQ(reduction_table[d][m], r) << d << "," << m;
    }
}

namespace {

// Stored options outlive a single test, so they are reset on both sides of each one. A test still
// has to call search_setup to carry them into the parameters it checks.
struct option_case : ::testing::Test {
  void SetUp() override { option_defaults(); }
  void TearDown() override { option_defaults(); }
};

}  // namespace

TEST_F(option_case, defaults) {
  search_setup(options_read().search);
  EXPECT_TRUE(null_move_enabled);
  EXPECT_FALSE(null_move_fail_high);
  EXPECT_EQ(null_reduction, 3);
  EXPECT_TRUE(verification_enabled);
  EXPECT_FALSE(verification_endgame);
  EXPECT_EQ(verification_reduction, 5);
  EXPECT_TRUE(history_reductions);
  // 70 percent of 16384 is 11468.8, rounded to the nearest integer.
  EXPECT_EQ(history_threshold, 11469);
  EXPECT_TRUE(futility_pruning);
  EXPECT_EQ(futility_margin, 100);
  EXPECT_EQ(extended_futility_margin, 200);
  EXPECT_TRUE(delta_pruning);
  EXPECT_EQ(delta_margin, 50);
  EXPECT_EQ(quiescence_check_plies, 1);
}

TEST_F(option_case, combo_texts) {
  struct row {
    const char* text;
    bool enabled, second;
  };
  // Case does not matter, and a misspelt text such as Fial High acts as Fail High instead of
  // switching the null move off.
  const row null_rows[] = {{"Always", true, false}, {"Fail High", true, true}, {"never", false, false},
                           {"NEVER", false, false}, {"Fial High", true, true}, {"", true, true}};
  // The options are not reset between rows: "never" comes right after a row that set both flags,
  // so search_setup has to clear the second flag as well as the first.
  for (const row& r : null_rows) {
    option_store("NullMove Pruning", r.text);
    search_setup(options_read().search);
    EXPECT_EQ(null_move_enabled, r.enabled) << r.text;
    EXPECT_EQ(null_move_fail_high, r.second) << r.text;
  }
  const row verify_rows[] = {
      {"Always", true, false}, {"endgame", true, true}, {"Never", false, false}, {"sometimes", true, true}};
  for (const row& r : verify_rows) {
    option_store("Verification Search", r.text);
    search_setup(options_read().search);
    EXPECT_EQ(verification_enabled, r.enabled) << r.text;
    EXPECT_EQ(verification_endgame, r.second) << r.text;
  }
}

TEST_F(option_case, numbers_and_flags) {
  struct row {
    const char* threshold;
    int value;
  };
  // The threshold is a percentage of 16384, clamped to 0..100 before scaling: 60 gives 9830.4 and
  // so 9830, while 250 counts as 100 and -5 as 0.
  const row rows[] = {{"0", 0}, {"60", 9830}, {"70", 11469}, {"100", 16384}, {"250", 16384}, {"-5", 0}};
  for (const row& r : rows) {
    option_store("History Threshold", r.threshold);
    search_setup(options_read().search);
    EXPECT_EQ(history_threshold, r.value) << r.threshold;
  }
  // Out-of-range spins are clamped to what the option announces, so no
  // reduction can exceed the depth bookkeeping of the search.
  option_store("NullMove Reduction", "40");
  option_store("Verification Reduction", "0");
  option_store("Quiescence Check Plies", "9");
  // The words false and no and the digit 0 all switch a flag off; History Pruning is the option
  // behind history_reductions.
  option_store("History Pruning", "false");
  option_store("Futility Pruning", "no");
  option_store("Delta Pruning", "0");
  option_store("Delta Margin", "75");
  option_store("Futility Margin", "120");
  option_store("Extended Futility Margin", "333");
  search_setup(options_read().search);
  EXPECT_EQ(null_reduction, 4);
  EXPECT_EQ(verification_reduction, 1);
  EXPECT_EQ(quiescence_check_plies, 2);
  EXPECT_FALSE(history_reductions);
  EXPECT_FALSE(futility_pruning);
  EXPECT_FALSE(delta_pruning);
  EXPECT_EQ(delta_margin, 75);
  EXPECT_EQ(futility_margin, 120);
  EXPECT_EQ(extended_futility_margin, 333);
}

TEST(search_params_root, root_order_by_squares_then_by_ordering) {
  option_defaults();
  search_fixture_setup();
  board_state board;
  board_from_moves(board, start_fen);
  move_list list;
  list_legal(board, list);
  // Sorts the list in place, so it must already hold the legal moves of this board.
  search_setup_thread(list, board, threads[0].search);
  // Origin squares a1 = 0 ... h8 = 63: the knights on b1 and g1 before
  // the pawns of the second rank.
  EXPECT_EQ(texts_of(list),
            std::vector<std::string>({"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4",
                                      "d2d3", "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"}));
  EXPECT_EQ(threads[0].search.check_plies, 1);
  EXPECT_EQ(threads[0].search.check_ply_limit, 0);

  // The table's move leads whatever its depth and bound; a capture comes
  // next, the queen promotion, the quiet moves by squares, and the
  // under-promotions last.
  board_from_moves(board, "4k3/1P6/8/8/8/8/3n4/4K3 w - - 0 1");
  list_legal(board, list);
  // The entry has a very low depth, no bound and the lowest score, so only its move can put e1f2
  // in front. It must be written under this board's key before the ordering runs.
  hash_write(board.hash_key, legal_move(board, "e1f2"), -127, 0, -30000, threads[0].search);
  search_setup_thread(list, board, threads[0].search);
  // The king's quiet moves share an origin, so the target decides: d1 = 3 comes before e2 = 12.
  EXPECT_EQ(texts_of(list),
            std::vector<std::string>({"e1f2", "e1d2", "b7b8q", "e1d1", "e1e2", "b7b8r", "b7b8b", "b7b8n"}));
}
