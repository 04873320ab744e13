// Piece-square tables from the profiles and the three weights.
#include <gtest/gtest.h>

#include "board/types.h"
#include "eval/piece_square.h"
#include "protocol/options.h"
#include "support/board_helpers.h"

namespace {
// Squares here run 0 to 63 from a1 by rows: index = 8 * rank + file, so 27 is d4 and 56 is a8.
int opening(int kind, int sq64) { return sq_bonus[kind][sq64].opening; }
int endgame(int kind, int sq64) { return sq_bonus[kind][sq64].endgame; }

// The tables are shared by the whole test program, so each test that rebuilds them holds one of
// these. The destructor also runs when an ASSERT leaves the test early, and puts back the
// 100/100/100 tables for whatever runs next.
struct default_tables {
  ~default_tables() { build_sq_bonus_from(100, 100, 100); }
};
}  // namespace

TEST(board_piece_square, reference_rows_at_full_weight) {
  default_tables restore;
  build_sq_bonus_from(100, 100, 100);
  struct row {
    int kind, rank;  // rank 0..7
    int values[8];
  };
  const row rows[] = {
      {kind_white_pawn, 7, {-15, -5, 0, 5, 5, 0, -5, -15}},
      {kind_white_pawn, 4, {-15, -5, 0, 15, 15, 0, -5, -15}},
      {kind_white_pawn, 3, {-15, -5, 0, 25, 25, 0, -5, -15}},
      {kind_white_pawn, 2, {-15, -5, 0, 15, 15, 0, -5, -15}},
      {kind_white_pawn, 1, {-15, -5, 0, 5, 5, 0, -5, -15}},
      {kind_white_knight, 7, {-135, -25, -15, -10, -10, -15, -25, -135}},
      {kind_white_knight, 4, {-5, 5, 15, 20, 20, 15, 5, -5}},
      {kind_white_knight, 0, {-50, -40, -30, -25, -25, -30, -40, -50}},
      {kind_white_king, 0, {40, 50, 30, 10, 10, 30, 50, 40}},
      {kind_white_king, 7, {-40, -30, -50, -70, -70, -50, -30, -40}},
  };
  for (const row& r : rows)
    for (int f = 0; f < 8; ++f) EXPECT_EQ(opening(r.kind, 8 * r.rank + f), r.values[f]) << r.kind << " " << r.rank;
  // Index 0 is a1. A black knight there takes the negated value of a white knight on a8, the -135
  // at the head of its rank 7 row above.
  EXPECT_EQ(opening(kind_black_knight, 0), 135);
  EXPECT_EQ(endgame(kind_white_pawn, 27), 0);
  EXPECT_EQ(endgame(kind_white_rook, 27), 0);
  EXPECT_EQ(opening(kind_white_bishop, 0), 2 * (-3 - 3) + 4 - 10);
  EXPECT_EQ(opening(kind_white_queen, 3), -5);
  EXPECT_EQ(endgame(kind_white_queen, 27), 8);
  EXPECT_EQ(endgame(kind_white_king, 0), -72);
  // White kinds are even and the black twin is kind + 1. s ^ 56 flips the rank and keeps the file
  // (0 becomes 56, 6 becomes 62), so each black entry is the white one seen from the other side,
  // with its sign turned.
  for (int kind = 0; kind < 12; kind += 2)
    for (int s = 0; s < 64; ++s) {
      ASSERT_EQ(opening(kind + 1, s), -opening(kind, s ^ 56));
      ASSERT_EQ(endgame(kind + 1, s), -endgame(kind, s ^ 56));
    }
  // Every man of the starting position faces its mirror image, so the sums cancel to zero.
  EXPECT_EQ(test_board(start_fen).pst_opening, 0);
  EXPECT_EQ(test_board(start_fen).pst_endgame, 0);
}

TEST(board_piece_square, weights_scale_their_own_terms_and_truncate_toward_zero) {
  default_tables restore;
  // The first weight alone governs the pieces in both phases and the king's endgame. The king's
  // opening values and the pawns keep their full size under a zero here.
  build_sq_bonus_from(0, 100, 100);
  for (int kind : {kind_white_knight, kind_white_bishop, kind_white_rook, kind_white_queen, kind_black_queen})
    for (int s = 0; s < 64; ++s) {
      ASSERT_EQ(opening(kind, s), 0);
      ASSERT_EQ(endgame(kind, s), 0);
    }
  EXPECT_EQ(endgame(kind_white_king, 27), 0);
  EXPECT_EQ(opening(kind_white_king, 6), 50);
  EXPECT_EQ(opening(kind_white_pawn, 27), 25);

  build_sq_bonus_from(100, 50, 100);
  EXPECT_EQ(opening(kind_white_king, 6), 25);    // g1: 50 * 128 / 256
  EXPECT_EQ(opening(kind_white_king, 56), -20);  // a8
  EXPECT_EQ(endgame(kind_white_king, 0), -72);   // endgame follows activity

  // The percentage becomes a weight in 256ths: 173 * 256 / 100 is 442.88, held as 443. Rounding
  // down would turn -25.96 into -26 and, for the mirrored black pawn on a7, 25.96 into 25, which
  // would break the symmetry between the colours.
  build_sq_bonus_from(100, 100, 173);           // weight 443
  EXPECT_EQ(opening(kind_white_pawn, 8), -25);  // -15 * 443 / 256 = -25.96
  EXPECT_EQ(opening(kind_black_pawn, 48), 25);
}

TEST(board_piece_square, built_from_the_options) {
  default_tables restore;
  option_defaults();
  option_store("King Safety", "50");
  build_sq_bonus(options_read().eval);
  EXPECT_EQ(opening(kind_white_king, 6), 25);
  // Held to 400, the weight is 1024 and g1 gets 50 * 1024 / 256 = 200.
  option_store("King Safety", "100000");  // beyond the announced maximum of 400
  build_sq_bonus(options_read().eval);
  EXPECT_EQ(opening(kind_white_king, 6), 200);
  // The guard restores only the tables; the option values have to be reset here.
  option_defaults();
  build_sq_bonus(options_read().eval);
  EXPECT_EQ(opening(kind_white_king, 6), 50);
}
