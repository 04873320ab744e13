// The king-attack line table: each slot a line that brings its attacker next
// to the king, each such square once, and the square to reach the first on
// the line within two of the king.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/attacks.h"
#include "board/board.h"
#include "board/types.h"
#include "eval/siege.h"
#include "support/eval_positions.h"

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

// Every slider square against every king square, with the board empty but
// for the king and at most one other man anywhere: a slider nears the king
// exactly when a listed line's square is on the board and no man stands
// before it, as a walk along the line finds.
TEST(eval_siege, every_slider_square_and_blocker_agrees_with_the_walk) {
  auto board = std::make_unique<board_state>();
  for (int kind = siege_bishop; kind <= siege_queen; ++kind)
    for (int k64 = 0; k64 < 64; ++k64)
      for (int from = 0; from < 64; ++from) {
        if (from == k64) continue;
        const int king = sq_of_index(k64), q = sq_of_index(from);
        const bool listed = (siege_origins[kind][k64] >> from & 1) != 0;
        if (!listed) continue;
        for (int blocker = -1; blocker < 64; ++blocker) {
          if (blocker == from) continue;
          board->occupied = square_set{1} << k64 | (blocker < 0 ? 0 : square_set{1} << blocker);
          bool walked = false;
          for (const siege_slot* slot = siege_slots[kind][king - q + delta_offset].data(); slot->step; ++slot) {
            if (!sq_on_board(q + slot->to)) continue;
            int s = q + slot->step;
            while (s != q + slot->to && !(board->occupied >> sq_index(s) & 1)) s += slot->step;
            walked |= s == q + slot->to;
          }
          const bool got = kind == siege_bishop ? slider_nears_king<siege_bishop>(*board, from, k64)
                           : kind == siege_rook ? slider_nears_king<siege_rook>(*board, from, k64)
                                                : slider_nears_king<siege_queen>(*board, from, k64);
          ASSERT_EQ(got, walked) << "kind " << kind << ", king " << k64 << ", slider " << from << ", blocker "
                                 << blocker;
        }
      }
}

// The attack count as the walk over the piece lists finds it: every man of
// the attacker's, each slider along the slots its square difference lists,
// each knight by whether a listed move stays on the board.
siege_count walked_siege(const board_state& board, int attacker, int king) {
  siege_count c{0, 0};
  for (const int* p = board.piece_list[attacker] + 1; *p; ++p) {
    const int q = *p, code = board.occupant[q];
    // Knight, bishop, rook, queen are kinds 1..4 of each colour's six.
    const int kind = code_to_kind[code] / 2 - 1;
    if (kind < siege_knight || kind > siege_queen) continue;
    bool counts = false;
    for (const siege_slot* slot = siege_slots[kind][king - q + delta_offset].data(); slot->step; ++slot) {
      const int to = q + slot->to;
      if (!sq_on_board(to)) continue;
      int s = q + slot->step;
      if (kind != siege_knight)
        while (s != to && board.occupant[s] == code_empty) s += slot->step;
      if (s == to) counts = true;
    }
    c.attackers += counts;
    c.units += counts * siege_units[kind];
  }
  return c;
}

TEST(eval_siege, set_count_agrees_with_the_walk_over_the_lists) {
  std::vector<std::string> fens = random_placements(3, 3000, 30);
  for (const std::string& fen : random_game_positions(5, 20, 150)) fens.push_back(fen);
  int attacked = 0;
  for (const std::string& fen : fens) {
    auto board = eval_board(fen);
    for (int attacker = white; attacker <= black; ++attacker) {
      const int king = king_square(*board, attacker ^ 1);
      const siege_count walked = walked_siege(*board, attacker, king);
      const siege_count got = attacker == white ? king_siege<white>(*board, king) : king_siege<black>(*board, king);
      EXPECT_EQ(got.attackers, walked.attackers) << fen << " attacker " << attacker;
      EXPECT_EQ(got.units, walked.units) << fen << " attacker " << attacker;
      attacked += walked.attackers > 0;
    }
  }
  // The positions put men near the kings often enough to test the count.
  EXPECT_GT(attacked, 1000);
}

}  // namespace
