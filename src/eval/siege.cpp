/*
 * Precomputes at static initialisation what king safety needs to count attackers without walking
 * along lines. The slots come first, found by walking each kind of piece from every square and
 * filed by the difference between king and attacker squares. The origin sets and between sets are
 * then derived from the slots for real pairs of squares, so the three definitions must stay in
 * this order.
 */
#include "eval/siege.h"

namespace {

siege_slot_table build_siege_slots() {
  siege_slot_table t{};
  std::array<std::array<std::array<int, 2>, 239>, 4> moves{};
  std::array<std::array<int, 239>, 4> count{};
  auto record = [&](int kind, int index, int d, int to, int step) {
    int& n = count[kind][index];
    // Many pairs of squares share one difference, so the same line comes up repeatedly; it is
    // dropped when its square next to the king is already listed. Stopping at two leaves the
    // zeroed third slot to end the list.
    if (n >= 2 || (n == 1 && moves[kind][index][0] == d)) return;
    moves[kind][index][n] = d;
    t[kind][index][n++] = {static_cast<std::int16_t>(to), static_cast<std::int16_t>(step)};
  };
  auto dist = [](int a, int b) { return king_dist_table[b - a + delta_offset]; };
  constexpr const int* steps[4] = {knight_steps, bishop_steps, rook_steps, queen_steps};
  for (int target = 0; target < 256; ++target) {
    if (!sq_on_board(target)) continue;
    for (int origin = 0; origin < 256; ++origin) {
      if (!sq_on_board(origin)) continue;
      const int index = target - origin + delta_offset;
      for (int kind = 0; kind < 4; ++kind)
        for (const int* inc = steps[kind]; *inc != 0; ++inc) {
          if (kind == 0) {
            const int s = origin + *inc;
            if (sq_on_board(s) && dist(s, target) == 1) record(kind, index, *inc, *inc, *inc);
            continue;
          }
          int near = 0;
          for (int s = origin + *inc; sq_on_board(s); s += *inc) {
            // This test must precede the break below: from two squares away the first step may
            // already be next to the king. A rook on a1 against a king on f1 gets near = d1 (to =
            // 3) and stops at e1.
            if (near == 0 && dist(s, target) <= 2) near = s;
            if (dist(s, target) == 1) {
              record(kind, index, s - origin, near - origin, *inc);
              break;
            }
          }
        }
    }
  }
  return t;
}

}  // namespace

const siege_slot_table siege_slots = build_siege_slots();

namespace {

siege_origin_table build_siege_origins() {
  siege_origin_table t{};
  for (int kind = 0; kind < 4; ++kind)
    for (int king = 0; king < 64; ++king)
      for (int origin = 0; origin < 64; ++origin) {
        const int k = sq_of_index(king), q = sq_of_index(origin);
        // A slot belongs to a difference, not to this pair, so its square may lie off the board
        // here.
        for (const siege_slot* slot = siege_slots[kind][k - q + delta_offset].data(); slot->step; ++slot)
          if (sq_on_board(q + slot->to)) t[kind][king] |= square_set{1} << origin;
      }
  return t;
}

}  // namespace

// After siege_slots, which it reads: the two are made in this order.
const siege_origin_table siege_origins = build_siege_origins();

namespace {

siege_between_table build_siege_between() {
  siege_between_table t{};
  for (int kind = siege_bishop; kind <= siege_queen; ++kind)
    for (int king = 0; king < 64; ++king)
      for (int origin = 0; origin < 64; ++origin) {
        const int k = sq_of_index(king), q = sq_of_index(origin);
        std::array<square_set, 2>& between = t[kind - 1][king][origin];
        int n = 0;
        for (const siege_slot* slot = siege_slots[kind][k - q + delta_offset].data(); slot->step; ++slot)
          if (sq_on_board(q + slot->to)) {
            const int line = line_of_step[slot->step + 17];
            between[n++] = line_beyond[line][origin] & line_beyond[line_opposite(line)][sq_index(q + slot->to)];
          }
        // For a rook on a1 and a king on f1 both entries hold b1 and c1; a man on d1 does not
        // block. With n = 0 both stay empty, which would read as open, so siege_origins must
        // filter such squares first.
        if (n == 1) between[1] = between[0];
      }
  return t;
}

}  // namespace

// After siege_slots, which it reads.
const siege_between_table siege_between = build_siege_between();
