// The king-attack line table: each slot a line that brings its attacker next
// to the king, each such square once, and the square to reach the first on
// the line within two of the king.
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board/types.h"
#include "eval/siege.h"

namespace {

bool is_step_of(const int* steps, int step) {
  for (; *steps != 0; ++steps)
    if (*steps == step) return true;
  return false;
}

// The distance between the king and the attacker's square moved by offset,
// for the table's index king - attacker + delta_offset; far beyond any
// king distance for a difference no pair of squares has.
int king_distance_after(int index, int offset) {
  const int i = index - offset;
  return i >= 0 && i < 239 ? king_dist_table[i] : 99;
}

TEST(eval_siege, known_lines_against_a_king_on_e5) {
  // Knight c2: of its steps only d4 touches e5.
  const auto& knight = siege_slots[0][0x88 - 0x56 + delta_offset];
  EXPECT_EQ(knight[0].to, 33);
  EXPECT_EQ(knight[0].step, 33);
  EXPECT_EQ(knight[1].step, 0);
  // Rook d1: up the d-file, d3 is the first square within two of e5 (d4 the
  // first next to it); no other line of a rook comes near.
  const auto& rook = siege_slots[2][0x88 - 0x47 + delta_offset];
  EXPECT_EQ(rook[0].step, 16);
  EXPECT_EQ(rook[0].to, 32);
  EXPECT_EQ(rook[1].step, 0);
}

TEST(eval_siege, every_slot_is_a_line_that_reaches_the_king) {
  const int* const steps[4] = {knight_steps, bishop_steps, rook_steps, queen_steps};
  for (int kind = 0; kind < 4; ++kind)
    for (int index = 0; index < 239; ++index) {
      const auto& slots = siege_slots[kind][index];
      int j = 0;
      int reached[2] = {0, 0};
      for (; j < 2 && slots[j].step != 0; ++j) {
        const int step = slots[j].step;
        SCOPED_TRACE(testing::Message() << "kind " << kind << ", delta " << index - delta_offset << ", slot " << j);
        ASSERT_TRUE(is_step_of(steps[kind], step));
        if (kind == 0) {
          EXPECT_EQ(slots[j].to, step);
          EXPECT_EQ(king_distance_after(index, step), 1);
          reached[j] = step;
          continue;
        }
        // The square to reach is the first on the line within two of the
        // king, and the line goes on to a square next to it.
        int m = 1;
        while (m < 7 && king_distance_after(index, m * step) > 2) ++m;
        EXPECT_EQ(slots[j].to, m * step);
        while (m < 7 && king_distance_after(index, m * step) != 1) ++m;
        ASSERT_EQ(king_distance_after(index, m * step), 1);
        reached[j] = m * step;
      }
      if (j == 2) {
        EXPECT_NE(reached[0], reached[1]) << "kind " << kind << ", delta " << index - delta_offset;
      }
      EXPECT_EQ(slots[j].step, 0) << "kind " << kind << ", delta " << index - delta_offset;
    }
}

}  // namespace
