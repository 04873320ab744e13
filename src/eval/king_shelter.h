// The pawn shelter in front of a king and the enemy pawns storming it: read
// by the pawn table (for the castled squares) and by the king safety term.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "board/types.h"

namespace shelter_detail {

// Shelter by the relative rank16 of the rearmost own pawn on the file, on or
// in front of the king: 5 = second rank .. 10 = seventh, 11 = no pawn.
constexpr std::array<int, 16> shelter_own = {0, 0, 0, 0, 0, 0, 22, 40, 54, 64, 70, 72, 0, 0, 0, 0};
constexpr std::array<int, 16> shelter_inner = {0, 0, 0, 0, 0, 0, 14, 18, 26, 32, 35, 36, 0, 0, 0, 0};
constexpr std::array<int, 16> shelter_outer = {0, 0, 0, 0, 0, 0, 9, 19, 27, 32, 35, 36, 0, 0, 0, 0};

// The shelter tables by the whole set of a file's own pawns on or in front
// of the king, so that finding the rearmost and reading its value is one
// look-up; and a row of zeros for the file beyond an edge king.
constexpr int shelter_row_own = 0, shelter_row_inner = 1, shelter_row_outer = 2, shelter_row_none = 3;
inline constexpr std::array<std::array<std::uint8_t, 256>, 4> shelter_by_ranks = [] {
  std::array<std::array<std::uint8_t, 256>, 4> t{};
  for (int b = 0; b < 256; ++b) {
    t[shelter_row_own][b] = static_cast<std::uint8_t>(shelter_own[rset_lowest[b]]);
    t[shelter_row_inner][b] = static_cast<std::uint8_t>(shelter_inner[rset_lowest[b]]);
    t[shelter_row_outer][b] = static_cast<std::uint8_t>(shelter_outer[rset_lowest[b]]);
  }
  return t;
}();

// Which row serves the files beside the king, by the king's file16.
constexpr int sr_in = shelter_row_inner, sr_out = shelter_row_outer, sr_no = shelter_row_none;
constexpr std::array<std::uint8_t, 16> shelter_left = {sr_no,  sr_no, sr_no, sr_no, sr_no, sr_out, sr_out, sr_out,
                                                       sr_out, sr_in, sr_in, sr_in, sr_no, sr_no,  sr_no,  sr_no};
constexpr std::array<std::uint8_t, 16> shelter_right = {sr_no,  sr_no,  sr_no,  sr_no, sr_in, sr_in, sr_in, sr_out,
                                                        sr_out, sr_out, sr_out, sr_no, sr_no, sr_no, sr_no, sr_no};

// By the enemy's own relative rank16 of its most advanced pawn on a file.
constexpr std::array<int, 16> storm_penalty = {0, 0, 0, 0, 0, 0, 0, 10, 20, 30, 0, 0, 0, 0, 0, 0};
// The same by the enemy's whole set of pawns on the file.
inline constexpr std::array<std::uint8_t, 256> storm_by_ranks = [] {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = static_cast<std::uint8_t>(storm_penalty[rset_highest[b]]);
  return t;
}();

}  // namespace shelter_detail

// Storm penalty of the enemy's pawns on the file and its two neighbours.
inline int storm_around(const board_state& board, int file, int enemy) {
  const int* ranks = board.pawn_ranks[enemy];
  using shelter_detail::storm_by_ranks;
  return storm_by_ranks[ranks[file - 1]] + storm_by_ranks[ranks[file]] + storm_by_ranks[ranks[file + 1]];
}

// king_shelter without the storm term, which king_safety needs on its own.
inline int shelter_only(const board_state& board, int square, int colour) {
  const int from = rset_from[rel_rank(square, colour)];
  const int f = sq_file(square);
  const int* own = board.pawn_ranks[colour];
  // Beside an edge king the file off the board reads the row of zeros.
  using namespace shelter_detail;
  int s = shelter_by_ranks[shelter_row_own][own[f] & from] + shelter_by_ranks[shelter_left[f]][own[f - 1] & from] +
          shelter_by_ranks[shelter_right[f]][own[f + 1] & from];
  if (s == 0) s = 11;
  return s;
}

// Shelter penalty (>= 0) that colour's king would have on square.
inline int king_shelter(const board_state& board, int square, int colour) {
  return shelter_only(board, square, colour) + storm_around(board, sq_file(square), colour ^ 1);
}
