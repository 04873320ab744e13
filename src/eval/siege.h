// The lines along which king safety looks for the attackers of a king,
// filled when the program starts, and the attack count read from them.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "board/attacks.h"
#include "board/board.h"
#include "board/occupancy.h"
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

// By attack_kind and the king's bit index, the squares (as a set) from
// which an attacker of that kind has a slot whose square to reach is on the
// board. From any other square no slot can count; a knight on one of these
// squares always counts, its landing square being all it needs. Filled from
// siege_slots when the program starts.
using siege_origin_table = std::array<std::array<square_set, 64>, 4>;
extern const siege_origin_table siege_origins;

// siege_origins' attack kinds.
inline constexpr int siege_knight = 0, siege_bishop = 1, siege_rook = 2, siege_queen = 3;

// Siege units by attack kind.
inline constexpr int siege_units[4] = {1, 1, 2, 4};

// How many attackers reach a king's zone and their siege units.
struct siege_count {
  int attackers;
  int units;
};

// By slider kind less one (siege_bishop - 1 .. siege_queen - 1), the king's
// bit index and the slider's: for each of its listed lines whose square to
// reach is on the board, the squares between the slider and that square,
// the first repeated where only one line is, so that both are always read.
// A slider on a square outside siege_origins has none and is not looked up.
// Filled from siege_slots when the program starts; the rows of one king
// square are all a search that keeps its king in place reads.
using siege_between_table = std::array<std::array<std::array<std::array<square_set, 2>, 64>, 64>, 3>;
extern const siege_between_table siege_between;

// Whether a slider of this kind (siege_bishop, siege_rook, siege_queen) on
// bit index from, along one of the lines siege_slots lists for it, meets a
// square within two of the king on bit index k64 before or on the first man
// it finds: whether the squares before the slot's square are empty and that
// square is on the board. Both lines are always tested: no branch on how
// many there are.
template <int kind>
inline bool slider_nears_king(const board_state& board, int from, int k64) {
  const std::array<square_set, 2>& between = siege_between[kind - 1][k64][from];
  return static_cast<int>((between[0] & board.occupied) == 0) | static_cast<int>((between[1] & board.occupied) == 0);
}

// Adds to c the sliders of this kind on men that near the king on bit index
// k64.
template <int kind>
inline void siege_sliders(const board_state& board, square_set men, int k64, siege_count& c) {
  for (; men; men &= men - 1) {
    const bool counts = slider_nears_king<kind>(board, std::countr_zero(men), k64);
    c.attackers += counts;
    c.units += counts * siege_units[kind];
  }
}

// Men of colour attacker that can reach the squares around the king on
// king: the sliders whose listed line is open up to its square, the knights
// with a listed move on the board. Only the men on the king's origin sets
// are looked at; the rest cannot count.
template <int attacker>
inline siege_count king_siege(const board_state& board, int king) {
  const int k64 = sq_index(king);
  const square_set* kinds = board.men_of_kind;
  siege_count c{0, 0};
  siege_sliders<siege_queen>(board, kinds[kind_white_queen + attacker] & siege_origins[siege_queen][k64], k64, c);
  siege_sliders<siege_rook>(board, kinds[kind_white_rook + attacker] & siege_origins[siege_rook][k64], k64, c);
  siege_sliders<siege_bishop>(board, kinds[kind_white_bishop + attacker] & siege_origins[siege_bishop][k64], k64, c);
  // Rarely more than one knight: a loop over them costs less than a count.
  for (square_set knights = kinds[kind_white_knight + attacker] & siege_origins[siege_knight][k64]; knights;
       knights &= knights - 1) {
    ++c.attackers;
    c.units += siege_units[siege_knight];
  }
  return c;
}
