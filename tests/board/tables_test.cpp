// Encodings of squares, pieces and moves, the rank-set tables and the delta
// tables behind every attack question.
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board/types.h"
#include "support/board_helpers.h"

// Board squares sit in the middle of a 16 by 16 grid: sq = 16 * rank + file, both running from 4
// to 11. So a1 is 0x44 and h8 is 0xBB, and the cells around them form the frame, which maps to -1.
TEST(board_tables, square_numbering_round_trips_and_marks_the_frame) {
  int on_board = 0;
  for (int sq = 0; sq < 256; ++sq) {
    if (sq_on_board(sq)) {
      ++on_board;
      ASSERT_EQ(sq64_to_sq[sq_to_sq64[sq]], sq);
      EXPECT_GE(sq_file(sq), 4);
      EXPECT_LE(sq_file(sq), 11);
    } else {
      ASSERT_EQ(sq_to_sq64[sq], -1) << sq;
    }
  }
  EXPECT_EQ(on_board, 64);
  EXPECT_EQ(sq_to_sq64[0x44], 0);
  EXPECT_EQ(sq_to_sq64[0xBB], 63);
  EXPECT_EQ(sq64_to_sq[7], sq_h1);
  EXPECT_EQ(sq64_to_sq[56], sq_a8);
  EXPECT_TRUE(last_rank_sq[sq_a1] && last_rank_sq[sq_h8]);
  // 0x54 is a2, while 0x34 and 0xC4 lie in the frame just below a1 and just above a8. Only the two
  // end ranks of the real board are marked.
  EXPECT_FALSE(last_rank_sq[0x54] || last_rank_sq[0x34] || last_rank_sq[0xC4]);
  // For black the ranks count from the other side, 15 - rank: e8 on rank 11 gives 4.
  EXPECT_EQ(rel_rank(sq_e8, black), 4);
  EXPECT_EQ(rel_rank(sq_e1, black), 11);
}

TEST(board_tables, piece_codes_and_their_tests) {
  struct row {
    int code, kind, colour, rank, value;
  };
  // In a code, 1 marks white and 2 black; the rest tells the type. A queen carries the bishop and
  // rook bits together (97 = 64 + 32 + 1), and pawns have a separate bit for each colour, 4 and 8.
  // Kind is twice the type's rank plus the colour.
  const row rows[] = {{5, 0, 0, 0, 100},   {10, 1, 1, 0, 100},  {17, 2, 0, 1, 325},     {18, 3, 1, 1, 325},
                      {33, 4, 0, 2, 325},  {34, 5, 1, 2, 325},  {65, 6, 0, 3, 500},     {66, 7, 1, 3, 500},
                      {97, 8, 0, 4, 1000}, {98, 9, 1, 4, 1000}, {129, 10, 0, 5, 10000}, {130, 11, 1, 5, 10000}};
  for (const row& r : rows) {
    EXPECT_EQ(code_to_kind[r.code], r.kind) << r.code;
    EXPECT_EQ(kind_to_code[r.kind], r.code);
    EXPECT_EQ(code_colour(r.code), r.colour);
    EXPECT_EQ(list_rank[r.code], r.rank);
    EXPECT_EQ(exchange_value[r.code], r.value);
    EXPECT_EQ(piece_letters[r.kind], "PpNnBbRrQqKk"[r.kind]);
    EXPECT_TRUE(code_has_colour(r.code, r.colour));
    EXPECT_FALSE(code_has_colour(r.code, r.colour ^ 1));
  }
  // None of these is a man: 1 and 2 are bare colours and 96 is a queen without one. The tables
  // still answer for them, with kind -1 and value 0.
  for (int code : {0, edge_code, 1, 2, 96}) {
    EXPECT_EQ(code_to_kind[code], -1) << code;
    EXPECT_EQ(exchange_value[code], 0) << code;
  }
  EXPECT_FALSE(code_has_colour(edge_code, white) || code_has_colour(edge_code, black));
  EXPECT_FALSE(code_is_pawn(edge_code) || code_is_slider(edge_code) || code_is_king(edge_code));
  EXPECT_TRUE(code_is_slider(white_queen) && code_is_slider(black_bishop) && !code_is_slider(white_knight));
}

// A rank set is eight bits, bit r - 4 standing for rank r. The empty set gives 11 as its lowest
// and 4 as its highest, both real ranks, so a caller cannot recognise an empty set from these
// answers.
TEST(board_tables, rank_sets) {
  EXPECT_EQ(rset_lowest[0], 11);
  EXPECT_EQ(rset_highest[0], 4);
  EXPECT_EQ(rset_count[255], 8);
  EXPECT_EQ(rset_flip[1], 128);
  EXPECT_EQ(rset_flip[0x0F], 0xF0);
  // 0x28 has bits 3 and 5 set, hence ranks 7 and 9.
  EXPECT_EQ(rset_lowest[0x28], 7);
  EXPECT_EQ(rset_highest[0x28], 9);
  // The two or three ranks above r, cut off at the top: rank 4 gives bits 1 and 2, which is 6,
  // while rank 10 keeps only bit 7, 128, and rank 11 has none.
  const int next2[8] = {6, 12, 24, 48, 96, 192, 128, 0};
  const int next3[8] = {14, 28, 56, 112, 224, 192, 128, 0};
  for (int r = 4; r <= 11; ++r) {
    EXPECT_EQ(rset_at[r], 1 << (r - 4));
    EXPECT_EQ(rset_below[r] | rset_at[r] | rset_above[r], 255);
    EXPECT_EQ(rset_below[r] & rset_above[r], 0);
    EXPECT_EQ(rset_from[r], rset_at[r] | rset_above[r]);
    EXPECT_EQ(rset_upto[r], rset_below[r] | rset_at[r]);
    EXPECT_EQ(rset_next1[r], r < 11 ? rset_at[r + 1] : 0);
    EXPECT_EQ(rset_next2[r], next2[r - 4]);
    EXPECT_EQ(rset_next3[r], next3[r - 4]);
  }
  EXPECT_EQ(rset_above[4], 254);
  EXPECT_EQ(rset_above[11], 0);
  // The entries just outside 4 to 11 are empty sets, so a lookup at r - 1 or r + 1 from an end
  // rank adds nothing.
  EXPECT_EQ(rset_at[3] | rset_at[12], 0);
}

TEST(board_tables, move_encoding) {
  const int e7e8n = mv_make_kind(0xA8, 0xB8, promote_knight);
  EXPECT_EQ(move_string(e7e8n), "e7e8n");
  EXPECT_EQ(mv_promo_code(e7e8n), white_knight);
  const int b2a1q = mv_make_kind(0x55, sq_a1, promote_queen);
  EXPECT_EQ(move_string(b2a1q), "b2a1q");
  // The promoted man's colour follows from the squares alone: a move to rank 1 must be black's,
  // one to rank 8 white's.
  EXPECT_EQ(mv_promo_code(b2a1q), black_queen);
  EXPECT_TRUE(mv_is_queen_promotion(b2a1q) && mv_is_promotion(b2a1q) && !mv_is_queen_promotion(e7e8n));
  EXPECT_EQ(move_string(null_move), "null");
  // a1 to d2 is three files and one rank, a step no man can make, so the null move cannot equal a
  // real one.
  EXPECT_EQ(mv_from(null_move), sq_a1);
  EXPECT_EQ(mv_to(null_move), 0x57);
  // The target's 0 to 63 index fills the low six bits and the origin's the next six: e1 is 4 and
  // g1 is 6, giving 0x4106. The kind of move sits in the top two of the sixteen bits.
  EXPECT_EQ(mv_make_kind(sq_e1, sq_g1, move_castle), 0x4000 | 4 << 6 | 6);
  EXPECT_TRUE(mv_is_castle(0x4106) && mv_is_en_passant(0xC000 | 0x123) && !mv_is_special(0x3FFF));
}

TEST(board_tables, delta_tables) {
  auto at = [](int d) { return delta_attackers[d + delta_offset]; };
  // An entry is the sum of the code bits of the men that can cover that difference, from attacker
  // to target. 17 is one diagonal step up: white pawn 4 + bishop 32 + king 128 = 164. Downwards
  // the black pawn's 8 replaces the 4, giving 168.
  EXPECT_EQ(at(17), 164);
  EXPECT_EQ(at(-17), 168);
  EXPECT_EQ(at(16), 192);
  EXPECT_EQ(at(33), 16);
  EXPECT_EQ(at(32), 64);
  EXPECT_EQ(at(30), 32);  // two diagonal steps of +15
  EXPECT_EQ(at(0), 0);
  EXPECT_EQ(at(119), 32);
  EXPECT_EQ(at(-119), 32);
  EXPECT_EQ(at(18), 16);
  EXPECT_EQ(at(20), 0);
  EXPECT_EQ(king_dist(0x44, 0x44 + 119), 7);
  EXPECT_EQ(king_dist(0x46, 0x46 + 14), 2);
  EXPECT_EQ(delta_line_step[30 + delta_offset], 15);
  EXPECT_EQ(delta_line_step[-112 + delta_offset], -16);
  EXPECT_EQ(delta_line_step[33 + delta_offset], 0);
  // For a knight's jump delta_step holds the whole difference, where delta_line_step has 0. Along
  // lines the two tables agree.
  EXPECT_EQ(delta_step[33 + delta_offset], 33);
  EXPECT_EQ(delta_step[-31 + delta_offset], -31);
  EXPECT_EQ(step_sliders[1 + 17], flag_rook);
  EXPECT_EQ(step_sliders[-15 + 17], flag_bishop);
  EXPECT_EQ(step_sliders[14 + 17], 0);
  // Every pair of board squares: the tables agree with a plain geometric rule.
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) {
      if (a == b) continue;
      const int df = (b & 7) - (a & 7), dr = (b >> 3) - (a >> 3);
      // Files differ by at most 7 and a rank is worth 16, so a difference fits just one pair (df,
      // dr). That is why one entry can serve every pair of squares with the same offset.
      const int d = sq64_to_sq[b] - sq64_to_sq[a] + delta_offset;
      const bool diagonal = df == dr || df == -dr;
      const bool straight = df == 0 || dr == 0;
      const bool knight = (df * df + dr * dr) == 5;
      ASSERT_EQ((delta_attackers[d] & flag_bishop) != 0, diagonal) << a << " " << b;
      ASSERT_EQ((delta_attackers[d] & flag_rook) != 0, straight) << a << " " << b;
      ASSERT_EQ((delta_attackers[d] & flag_knight) != 0, knight) << a << " " << b;
      ASSERT_EQ((delta_attackers[d] & flag_king) != 0, df * df <= 1 && dr * dr <= 1);
      // The sign of each part gives the single step: a1 to c3 has df = dr = 2, so 1 + 16 = 17.
      const int unit = (diagonal || straight) ? (df > 0) - (df < 0) + 16 * ((dr > 0) - (dr < 0)) : 0;
      ASSERT_EQ(delta_line_step[d], unit) << a << " " << b;
      ASSERT_EQ(delta_step[d], knight ? d - delta_offset : unit) << a << " " << b;
    }
}

