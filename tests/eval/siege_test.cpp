// The king-attack line table against near_king_moves, whose lists it keeps.
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board/types.h"
#include "eval/siege.h"

namespace {

// Each slot stands for near_king_moves' move in the same place: a knight's
// move as it is; a slider's line by its step, with the square to reach the
// first one on the way to the move's square that lies within two of the king.
TEST(eval_siege, slots_keep_near_king_moves_in_order) {
  for (int kind = 0; kind < 4; ++kind)
    for (int index = 0; index < 239; ++index) {
      const auto& moves = near_king_moves[kind][index];
      const auto& slots = siege_slots[kind][index];
      int j = 0;
      for (; j < 2 && moves[j] != 0; ++j) {
        const int d = moves[j];
        if (kind == 0) {
          EXPECT_EQ(slots[j].to, d) << "knight, delta " << index;
          EXPECT_EQ(slots[j].step, d) << "knight, delta " << index;
          continue;
        }
        const int step = delta_line_step[d + delta_offset];
        ASSERT_NE(step, 0);
        EXPECT_EQ(slots[j].step, step) << "kind " << kind << ", delta " << index;
        // Every square on the way lies between the attacker and the move's
        // square, so its difference from the king is a true square difference.
        const int king = index - delta_offset;
        int m = 1;
        while (m * step != d && king_dist_table[king - m * step + delta_offset] > 2) ++m;
        EXPECT_EQ(slots[j].to, m * step) << "kind " << kind << ", delta " << index;
      }
      EXPECT_EQ(slots[j].step, 0) << "kind " << kind << ", delta " << index;
    }
}

}  // namespace
