// Material table: ending codes, flags, scale factors, phase and balances.
#include <gtest/gtest.h>

#include "board/board.h"
#include "control/search_state.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "support/eval_positions.h"

namespace {

struct material_case {
  const char* name;
  const char* fen;
  int ending;
  int flags;
  int side_flags[2];
  int scale[2];
  int phase;
  int opening;
  int endgame;
};

const material_case material_cases[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ending_none, 0, {8, 8}, {16, 16}, 0, 0, 0},
    {"bare_kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", ending_kk, draw_test | draw_rules_apply, {0, 0}, {2, 2}, 256, 0, 0},
    {"queen_each", "3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", ending_kqkq, draw_rules_apply, {0, 0}, {0, 0}, 171, 0, 0},
    {"rook_each", "3rk3/8/8/8/8/8/8/3RK3 w - - 0 1", ending_krkr, draw_rules_apply, {0, 0}, {0, 0}, 213, 0, 0},
    // One rook each: the side with more pawns pays the rook-pawn penalty.
    {"rook_and_pawn_v_rook",
     "3rk3/8/8/8/8/8/4P3/3RK3 w - - 0 1",
     ending_krpkr,
     draw_rules_apply,
     {0, 0},
     {16, 2},
     213,
     75,
     80},
    {"two_bishops_v_knight", "3nk3/8/8/8/8/8/8/2BBK3 w - - 0 1", ending_none, 0, {0, 0}, {8, 0}, 224, 370, 395},
    {"two_knights_v_king", "4k3/8/8/8/8/8/8/2NNK3 w - - 0 1", ending_none, 0, {0, 0}, {0, 2}, 235, 650, 620},
    {"two_knights_v_pawn",
     "4k3/4p3/8/8/8/8/8/2NNK3 w - - 0 1",
     ending_none,
     draw_rules_apply,
     {0, 3},
     {1, 8},
     235,
     595,
     550},
    // The side with more piece material and fewer pawns gets the exchange bonus.
    {"knight_v_three_pawns",
     "4k3/5ppp/8/8/8/8/8/3NK3 w - - 0 1",
     ending_none,
     draw_rules_apply,
     {0, 3},
     {0, 16},
     245,
     120,
     60},
    {"bishop_pair",
     "4k3/pppppppp/8/8/8/8/PPPPPPPP/2B1KB2 w - - 0 1",
     ending_none,
     draw_rules_apply,
     {1, 3},
     {16, 16},
     235,
     695,
     705},
    // Pawn endings: one extra pawn gets the king-pawn bonus once, two or more twice.
    {"pawn_up", "4k3/4p3/8/8/8/8/3PP3/4K3 w - - 0 1", ending_none, draw_rules_apply, {1, 1}, {16, 16}, 256, 75, 120},
    {"two_pawns_up", "4k3/8/8/8/8/8/3PP3/4K3 w - - 0 1", ending_none, draw_rules_apply, {1, 0}, {16, 2}, 256, 150, 240},
    {"pawn_v_king",
     "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
     ending_kpk,
     draw_test | draw_rules_apply,
     {1, 0},
     {16, 2},
     256,
     75,
     120},
    {"bishop_v_king",
     "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1",
     ending_kbk,
     draw_test | draw_rules_apply,
     {0, 0},
     {0, 2},
     245,
     325,
     320},
    {"bishop_each",
     "2b1k3/8/8/8/8/8/8/2B1K3 w - - 0 1",
     ending_kbkb,
     draw_test | single_bishops | draw_rules_apply,
     {0, 0},
     {0, 0},
     235,
     0,
     0},
    {"bishop_pawn_v_king",
     "4k3/8/8/8/8/8/P7/2B1K3 w - - 0 1",
     ending_kbpk,
     draw_test | draw_rules_apply,
     {1, 0},
     {16, 2},
     245,
     400,
     410},
    {"knight_pawn_v_bishop",
     "2b1k3/8/8/8/8/8/P7/2N1K3 w - - 0 1",
     ending_none,
     draw_rules_apply,
     {4, 0},
     {4, 0},
     235,
     75,
     80},
    // Queen and knight against queen and bishop, pawns equal: -10 for the
    // minors, +10 for the combination.
    {"queen_knight_v_queen_bishop", "2bqk3/4p3/8/8/8/8/4P3/2NQK3 w - - 0 1", ending_none, 0, {8, 8}, {8, 8}, 149, 0, 0},
};

class material_table_cases : public ::testing::TestWithParam<material_case> {};

TEST_P(material_table_cases, entry_matches_the_counts) {
  const material_case& c = GetParam();
  eval_restore_defaults();
  auto board = eval_board(c.fen);
  const material_entry e = material_compute(*board);
  EXPECT_EQ(e.ending, c.ending);
  EXPECT_EQ(e.flags, c.flags);
  EXPECT_EQ(e.side_flags[white], c.side_flags[white]);
  EXPECT_EQ(e.side_flags[black], c.side_flags[black]);
  EXPECT_EQ(e.scale[white], c.scale[white]);
  EXPECT_EQ(e.scale[black], c.scale[black]);
  EXPECT_EQ(e.phase, c.phase);
  EXPECT_EQ(e.opening, c.opening);
  EXPECT_EQ(e.endgame, c.endgame);
}

INSTANTIATE_TEST_SUITE_P(eval_material, material_table_cases, ::testing::ValuesIn(material_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The pawn and piece counts of each side, mirrored, must give the mirrored
// entry: the codes and per-colour fields swap, the balances change sign.
TEST(eval_material, colour_flip_mirrors_the_entry) {
  eval_restore_defaults();
  for (const material_case& c : material_cases) {
    auto board = eval_board(c.fen);
    auto twin = eval_board(flip_fen(c.fen));
    const material_entry a = material_compute(*board);
    const material_entry b = material_compute(*twin);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(a.side_flags[white], b.side_flags[black]);
    EXPECT_EQ(a.side_flags[black], b.side_flags[white]);
    EXPECT_EQ(a.scale[white], b.scale[black]);
    EXPECT_EQ(a.scale[black], b.scale[white]);
    EXPECT_EQ(a.phase, b.phase);
    EXPECT_EQ(a.opening, -b.opening);
    EXPECT_EQ(a.endgame, -b.endgame);
  }
}

// The queen-and-minor rule compares black's men with white's pawns, so it
// also fires when black has two minors and one pawn fewer, and its colour
// twin does not: the one material rule that is not colour-symmetric.
TEST(eval_material, queen_and_minor_rule_is_one_sided) {
  eval_restore_defaults();
  auto board = eval_board("2bqk1n1/4p3/8/8/8/8/4PP2/2NQK3 w - - 0 1");
  auto twin = eval_board(flip_fen("2bqk1n1/4p3/8/8/8/8/4PP2/2NQK3 w - - 0 1"));
  // 90 for the pawn, -320 for the bishop, -20 exchange bonus, +10 rule.
  EXPECT_EQ(material_compute(*board).endgame, -240);
  EXPECT_EQ(material_compute(*twin).endgame, 250);
}

TEST(eval_material, weight_option_scales_balances_only) {
  eval_set_option("Material", "0");
  auto board = eval_board("4k3/5ppp/8/8/8/8/8/3NK3 w - - 0 1");
  material_entry e = material_compute(*board);
  EXPECT_EQ(e.opening, 0);
  EXPECT_EQ(e.endgame, 0);
  EXPECT_EQ(e.scale[white], 0);
  EXPECT_EQ(e.scale[black], 16);
  EXPECT_EQ(e.phase, 245);
  EXPECT_EQ(e.side_flags[black], rook_pawn_rule | bishop_rule);

  // Negative balances truncate toward zero: -97.5 becomes -97.
  eval_set_option("Material", "50");
  auto down = eval_board("4k3/8/8/8/8/8/8/3qK3 w - - 0 1");
  e = material_compute(*down);
  EXPECT_EQ(e.opening, -975 * 128 / 256);
  eval_set_option("Material", "33");  // weight (33 * 256 + 50) / 100 = 84
  auto minus = eval_board("4k3/4p3/8/8/8/8/8/4K3 w - - 0 1");
  e = material_compute(*minus);
  EXPECT_EQ(e.opening, -(75 * 84) / 256);   // -24.6 -> -24
  EXPECT_EQ(e.endgame, -(120 * 84) / 256);  // -39.4 -> -39
  eval_restore_defaults();
}

// At the top of the option range a lopsided balance no longer fits in 16 bits.
TEST(eval_material, large_balance_at_top_weight_keeps_its_value) {
  eval_set_option("Material", "400");
  auto board = eval_board("k7/8/8/8/8/8/QQQQQQQQ/QQQQK3 b - - 0 1");
  const material_entry e = material_compute(*board);
  EXPECT_EQ(e.opening, 12 * 975 * 1024 / 256);
  EXPECT_EQ(e.endgame, 12 * 1000 * 1024 / 256);
  eval_restore_defaults();
}

// A cached entry carries the weights it was made with, so setting the
// weights again must empty the tables of every thread.
TEST(eval_material, setting_weights_empties_every_thread_table) {
  eval_restore_defaults();
  auto board = eval_board("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  for (int thread = 0; thread < max_threads; ++thread)
    EXPECT_EQ(material_probe(*board, threads[thread].search.eval).opening, 975);
  eval_set_option("Material", "200");
  for (int thread = 0; thread < max_threads; ++thread)
    EXPECT_EQ(material_probe(*board, threads[thread].search.eval).opening, 1950);
  eval_restore_defaults();
  EXPECT_EQ(material_probe(*board, threads[3].search.eval).opening, 975);
}

TEST(eval_material, probe_replaces_a_slot_held_by_another_key) {
  eval_restore_defaults();
  auto queen = eval_board("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  auto rook = eval_board("4k3/8/8/8/8/8/8/3RK3 w - - 0 1");
  // Make the rook's key share the queen's slot but not its lock.
  rook->material_hash = (queen->material_hash & 0xFFFFFFFFu) | (rook->material_hash & ~std::uint64_t{0xFFFFFFFFu});
  ASSERT_NE(rook->material_hash >> 32, queen->material_hash >> 32);
  EXPECT_EQ(material_probe(*queen, threads[0].search.eval).opening, 975);
  EXPECT_EQ(material_probe(*rook, threads[0].search.eval).opening, 490);
  EXPECT_EQ(material_probe(*queen, threads[0].search.eval).opening, 975);
  EXPECT_EQ(material_probe(*queen, threads[0].search.eval).lock,
            static_cast<std::uint32_t>(queen->material_hash >> 32));
}

}  // namespace

namespace {

// A thread-pool rebuild frees and allocates the tables for a new count; the
// entries come back empty and computed afresh.
TEST(eval_material, tables_follow_the_thread_count) {
  eval_restore_defaults();
  auto board = eval_board("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  EXPECT_EQ(material_probe(*board, threads[15].search.eval).opening, 975);
  thread_tables_allocate(2);
  EXPECT_EQ(threads[2].search.eval.material, nullptr);
  EXPECT_EQ(threads[15].search.eval.pawns, nullptr);
  EXPECT_EQ(material_probe(*board, threads[1].search.eval).opening, 975);
  EXPECT_EQ(pawn_probe(*board, threads[1].search.eval).lock, 0u);
  thread_tables_allocate(max_threads);
  EXPECT_EQ(material_probe(*board, threads[15].search.eval).opening, 975);
  EXPECT_EQ(pawn_probe(*board, threads[15].search.eval).pawn_opening, 0);
}

}  // namespace
