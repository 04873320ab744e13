// Draw multipliers: the single-file pawn rules and the small-ending
// recognisers, never above the material scale.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "eval/draw_rules.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "support/eval_positions.h"

namespace {

struct draw_case {
  const char* name;
  const char* fen;
  int draw_mul[2];
};

const draw_case draw_cases[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {16, 16}},
    // a-pawns, defending king next to the light corner, dark bishop only.
    {"rook_pawns_wrong_bishop", "1k6/8/8/8/P7/P7/8/2B1K3 w - - 0 1", {0, 2}},
    {"rook_pawns_right_bishop", "1k6/8/8/8/P7/P7/8/3BK3 w - - 0 1", {16, 2}},
    // The king in front of the lone pawn would allow 1, but the rules only
    // ever lower a multiplier: the wrong-corner 0 stands.
    {"rook_pawn_rules_never_raise", "k7/8/8/8/P7/8/8/2B1K2n w - - 0 1", {0, 0}},
    {"rook_pawns_king_away", "8/8/3k4/8/P7/P7/8/2B1K3 w - - 0 1", {16, 2}},
    // Pawns on one file with the enemy king in front of them and no bishop
    // of its square's colour: held. A king behind them holds nothing. (The
    // lone knight's side has scale 0 throughout.)
    {"lone_file_king_behind", "4k3/8/4K3/8/8/4p3/4p3/6N1 w - - 0 1", {0, 16}},
    {"lone_file_king_in_front", "8/8/4p3/4p3/4K3/8/8/k1N5 w - - 0 1", {0, 1}},
    {"lone_file_bishop_covers_king", "8/8/4p3/4p3/4K3/8/8/kbN5 w - - 0 1", {0, 16}},
    // Knight and its pawn, enemy king in front: held.
    {"knight_pawn_king_in_front", "8/8/4k3/8/4P3/8/8/1N2K1b1 w - - 0 1", {1, 0}},
    {"knight_pawn_passed_king", "8/8/8/8/4P3/4k3/8/1N2K1b1 w - - 0 1", {4, 0}},
    // Knight and pawn against king: the a7 pawn with the king on the corner.
    {"knight_rook_pawn_corner", "6k1/7P/8/8/8/8/8/1N2K3 b - - 0 1", {1, 1}},
    {"knight_rook_pawn_free", "8/7P/8/8/8/3k4/8/1N2K3 b - - 0 1", {16, 2}},
    // Rook and pawn against rook: defending king on the queening square, its
    // rook on the far side of the pawn.
    {"rook_pawn_v_rook_king_on_square", "2k1r3/8/8/2P5/8/8/8/R5K1 w - - 0 1", {1, 1}},
    {"rook_pawn_v_rook_king_aside", "4r3/1k6/8/2P5/8/8/8/R5K1 w - - 0 1", {16, 2}},
    // Bishops and a pawn: opposite colours with the defender covering the path.
    {"opposite_bishops_path_covered", "4k3/8/8/2P5/b7/8/8/2B1K3 w - - 0 1", {1, 0}},
    {"same_bishops_path_covered", "4k3/8/8/2P1b3/8/8/8/2B1K3 w - - 0 1", {4, 0}},
    // Bishop against pawn: the bishop stops the pawn; its side's material
    // scale of 0 stays 0.
    {"bishop_stops_pawn", "4k3/8/8/8/4p3/2B5/8/K7 w - - 0 1", {0, 1}},
    {"bishop_misses_pawn", "4k3/8/8/8/4p3/8/B7/K7 w - - 0 1", {0, 8}},
    // Queen against a seventh-rank pawn with its king beside it: drawish
    // when the queen's king is far.
    {"queen_v_a_pawn_far_king", "8/KP6/8/8/8/8/4k3/7q w - - 0 1", {16, 16}},
    {"queen_v_a7_pawn_far_king", "1K6/P7/8/8/8/8/8/2q3k1 b - - 0 1", {1, 1}},
    {"queen_v_a7_pawn_near_king", "1K6/P7/8/8/2k5/8/8/2q5 b - - 0 1", {16, 16}},
    {"queen_v_c7_pawn_king_on_c8", "2K5/2P5/8/8/8/8/8/q5k1 b - - 0 1", {1, 1}},
    {"queen_v_c7_pawn_king_on_e7", "8/2P1K3/8/8/8/8/8/k6q w - - 0 1", {1, 1}},
    {"queen_v_c7_pawn_queen_on_c8", "2q5/2P1K3/8/8/8/8/8/6k1 w - - 0 1", {16, 16}},
    // Rook against pawn: the pawn's king beside it, the rook's king far away.
    {"rook_v_pawn_king_far", "8/8/1K6/1P6/8/8/7k/7r w - - 0 1", {1, 1}},
    {"rook_v_pawn_king_near", "8/8/1K6/1P2k3/8/8/8/7r w - - 0 1", {8, 16}},
    // Rook behind its seventh-rank pawn, the defending king on g7, the
    // defending rook behind the pawn: held while the king stays away.
    {"rook_behind_pawn_king_away", "R7/P5k1/8/8/8/4K3/r7/8 w - - 0 1", {1, 1}},
    {"rook_behind_pawn_king_near", "R7/P5k1/1K6/8/8/8/r7/8 w - - 0 1", {16, 2}},
    // Knight against pawn: its path ends before the corner on a rook file.
    {"knight_covers_a7", "2n5/8/P7/8/8/8/8/K3k3 w - - 0 1", {1, 0}},
    {"knight_covers_only_a8", "8/8/Pn6/8/8/8/8/K3k3 w - - 0 1", {8, 0}},
    {"knight_covers_b8", "8/3n4/1P6/8/8/8/8/K3k3 w - - 0 1", {1, 0}},
    {"same_queens", "3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", {0, 0}},
};

void multipliers(const board_state& board, int draw_mul[2]) {
  const material_entry m = material_compute(board);
  draw_rules(board, m, draw_mul);
}

class draw_cases_test : public ::testing::TestWithParam<draw_case> {};

TEST_P(draw_cases_test, sets_the_multipliers) {
  const draw_case& c = GetParam();
  eval_restore_defaults();
  auto board = eval_board(c.fen);
  int draw_mul[2];
  multipliers(*board, draw_mul);
  EXPECT_EQ(draw_mul[white], c.draw_mul[white]);
  EXPECT_EQ(draw_mul[black], c.draw_mul[black]);
  auto twin = eval_board(flip_fen(c.fen));
  multipliers(*twin, draw_mul);
  EXPECT_EQ(draw_mul[black], c.draw_mul[white]) << "colour-flipped twin";
  EXPECT_EQ(draw_mul[white], c.draw_mul[black]) << "colour-flipped twin";
}

INSTANTIATE_TEST_SUITE_P(eval_draw_rules, draw_cases_test, ::testing::ValuesIn(draw_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(eval_draw_rules, normalise_men_turns_the_pawn_side_to_a_to_d_upwards) {
  eval_restore_defaults();
  // Black king e8, black pawn g4; white king a1, white bishop b2.
  auto board = eval_board("4k3/8/8/8/6p1/8/1B6/K7 w - - 0 1");
  int men[men_list_size];
  normalise_men(*board, black, men);
  // Files mirrored (g -> b, e -> d, a -> h, b -> g), then ranks (4 -> 5 ...).
  EXPECT_EQ(men[0], sq_make(4 + 3, 3 + 1));  // black king e8 -> d1
  EXPECT_EQ(men[1], sq_make(4 + 1, 3 + 5));  // black pawn g4 -> b5
  EXPECT_EQ(men[2], sq_make(4 + 7, 3 + 8));  // white king a1 -> h8
  EXPECT_EQ(men[3], sq_make(4 + 6, 3 + 7));  // white bishop b2 -> g7
  EXPECT_EQ(men[4], 0);
}

TEST(eval_draw_rules, men_list_holds_a_full_board) {
  eval_restore_defaults();
  auto board = eval_board("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  int men[men_list_size];
  normalise_men(*board, white, men);
  int n = 0;
  while (n < men_list_size && men[n]) ++n;
  EXPECT_EQ(n, 32);
  EXPECT_EQ(men[0], sq_e1);  // white's first pawn is on a2: nothing mirrored
  EXPECT_EQ(men[16], sq_e8);
}

}  // namespace
