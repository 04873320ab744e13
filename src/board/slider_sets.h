// The squares a slider reaches from a square, the first man on each line
// included, as one set per call: a rank's or file's men gathered into a
// byte, a table lookup, and the byte spread back onto the line. A few fixed
// steps and no branch; only multiplication and shifts, which every target
// has.
#pragma once

#include <array>
#include <cstdint>

#include "board/occupancy.h"

namespace slider_detail {
// By place (0..7) on a line of eight squares and the men on the six inner
// places (bits 1..6 of the line's byte, shifted down one), the places a
// slider there reaches: every place up to and including the first man or
// the line's end, either way.
inline constexpr std::array<std::array<std::uint8_t, 64>, 8> line_reach = [] {
  std::array<std::array<std::uint8_t, 64>, 8> t{};
  for (int place = 0; place < 8; ++place)
    for (int inner = 0; inner < 64; ++inner) {
      const int men = inner << 1;
      int reach = 0;
      for (int p = place - 1; p >= 0; --p) {
        reach |= 1 << p;
        if (men >> p & 1) break;
      }
      for (int p = place + 1; p < 8; ++p) {
        reach |= 1 << p;
        if (men >> p & 1) break;
      }
      t[place][inner] = static_cast<std::uint8_t>(reach);
    }
  return t;
}();

// line_reach for a file, by rank, spread onto file a.
inline constexpr std::array<std::array<square_set, 64>, 8> file_reach = [] {
  std::array<std::array<square_set, 64>, 8> t{};
  for (int rank = 0; rank < 8; ++rank)
    for (int inner = 0; inner < 64; ++inner)
      for (int r = 0; r < 8; ++r)
        if (line_reach[rank][inner] >> r & 1) t[rank][inner] |= square_set{1} << (8 * r);
  return t;
}();

// The reach along one diagonal of mask from the square on file.
inline square_set diagonal_line_reach(square_set mask, int file, square_set occupied) {
  const auto inner = static_cast<unsigned>(((occupied & mask) * file_a_set) >> 57) & 63;
  return (line_reach[file][inner] * file_a_set) & mask;
}
}  // namespace slider_detail

// The squares a rook on bit index i reaches, the first man of each line
// included.
inline square_set straight_reach_set(int i, square_set occupied) {
  using namespace slider_detail;
  const int file = i & 7, rank = i >> 3;
  const auto across = static_cast<unsigned>(occupied >> (8 * rank + 1)) & 63;
  const auto along = static_cast<unsigned>((((occupied >> file) & file_a_set) * file_to_byte) >> 57) & 63;
  return square_set{line_reach[file][across]} << (8 * rank) | file_reach[rank][along] << file;
}

// The squares a bishop on bit index i reaches, the first man of each line
// included.
inline square_set diagonal_reach_set(int i, square_set occupied) {
  using namespace slider_detail;
  const int file = i & 7;
  return diagonal_line_reach(diagonal_sets.rising[i], file, occupied) |
         diagonal_line_reach(diagonal_sets.falling[i], file, occupied);
}

// Of colour's men given by kind (the diagonal and the straight sliders,
// queens in both), those that attack the square with bit index sq64 with
// the men occupied holds between: the sliders among the first men of the
// lines a slider there reaches, the knights a knight's move away, the pawns
// that take onto it. For a board as a move would leave it, as well as for
// the board itself.
inline square_set men_attacking_among(int sq64, square_set occupied, square_set pawns, square_set knights,
                                      square_set diagonal, square_set straight, int colour) {
  return (diagonal_reach_set(sq64, occupied) & diagonal) | (straight_reach_set(sq64, occupied) & straight) |
         (knight_targets[sq64] & knights) | (pawn_targets[colour ^ 1][sq64] & pawns);
}

// The men of colour, its king aside, that attack the square with bit index
// sq64 with the men between as the board has them. Answered from the
// kinds' sets, without a walk.
inline square_set men_attacking(const board_state& board, int sq64, int colour) {
  const std::uint64_t* kinds = board.men_of_kind;
  const square_set queens = kinds[kind_white_queen + colour];
  return men_attacking_among(sq64, board.occupied, kinds[kind_white_pawn + colour], kinds[kind_white_knight + colour],
                             kinds[kind_white_bishop + colour] | queens, kinds[kind_white_rook + colour] | queens,
                             colour);
}
