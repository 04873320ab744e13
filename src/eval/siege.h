// The lines along which king safety looks for the attackers of a king,
// built at compile time.
#pragma once

#include <array>
#include <cstdint>

#include "board/attacks.h"
#include "board/types.h"

// One line near_king_moves lists for an attacker of a king: the square the
// attacker must reach, as an offset from it (for a slider the first square
// on the line within two of the king, for a knight its landing square), and
// the line's step (a knight's is its move). A step of 0 ends a list.
struct siege_slot {
  std::int16_t to;
  std::int16_t step;
};

// By attack_kind (knight, bishop, rook, queen) and king - attacker +
// delta_offset: near_king_moves' moves in its order, at most two, as slots,
// then a slot of step 0. Built the way near_king_moves is: every king
// square and attacker square in order, each kind's steps in their order, a
// move kept once.
using siege_slot_table = std::array<std::array<std::array<siege_slot, 3>, 239>, 4>;
inline constexpr siege_slot_table siege_slots = [] {
  siege_slot_table t{};
  std::array<std::array<std::array<int, 2>, 239>, 4> moves{};
  std::array<std::array<int, 239>, 4> count{};
  auto record = [&](int kind, int index, int d, int to, int step) {
    int& n = count[kind][index];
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
}();
