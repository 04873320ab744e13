// The piece-square bonuses the board sums as men move. The board only keeps
// the table; the evaluation fills it (eval/piece_square) from its weights.
#pragma once

#include <cstdint>

// The values fit 16 bits; full ints let a move add both halves at once.
struct sq_bonus_pair {
  std::int32_t opening;
  std::int32_t endgame;
};

// Indexed by kind index and sq64. Black entries are the negated mirror of
// white's, so every sum is from white's point of view. Written only while no
// search runs.
extern sq_bonus_pair sq_bonus[12][64];
