// The lines along which king safety looks for the attackers of a king,
// filled when the program starts.
#pragma once

#include <array>
#include <cstdint>

#include "board/attacks.h"
#include "board/types.h"

// One line along which an attacker comes next to a king: the square the
// attacker must reach, as an offset from it (for a slider the first square
// on the line within two of the king, for a knight its landing square), and
// the line's step (a knight's is its move). A step of 0 ends a list.
struct siege_slot {
  std::int16_t to;
  std::int16_t step;
};

// By attack_kind (knight, bishop, rook, queen) and king - attacker +
// delta_offset: at most two lines, then a slot of step 0. A line is kept for
// the first square next to the king it reaches (a knight's landing square,
// the first such square along a slider's step), each such square once:
// every king square and attacker square in order, each kind's steps in
// their order. Filled when the program starts (siege.cpp) rather than at
// compile time: the walk over every pair of squares takes well under a
// millisecond to run, but seconds of constant evaluation to compile.
using siege_slot_table = std::array<std::array<std::array<siege_slot, 3>, 239>, 4>;
extern const siege_slot_table siege_slots;
