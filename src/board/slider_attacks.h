// The squares a slider reaches from a square over a set of occupied squares,
// by the kindergarten method: each line's occupancy is gathered into six
// bits by a mask and a multiplication, and a table indexed by them gives the
// squares reached along the line. A few fixed steps per line, no branch, no
// instruction beyond a 64-bit multiplication, and tables of 4.5 KiB built at
// compile time.
#pragma once

#include <array>
#include <cstdint>

#include "board/occupancy.h"

namespace slider_detail {
constexpr square_set file_a = 0x0101010101010101;
// Multiplied by a line's squares gathered one per file (a rank or a
// diagonal), brings files b to g into the top six bits.
constexpr square_set file_b = 0x0202020202020202;
// Multiplied by the a-file, brings ranks 2 to 7 into the top six bits, in
// rank order.
constexpr square_set file_gather = 0x0004081020408000;
constexpr int index_shift = 58;

// By the slider's place on a line of eight (0..7) and the six inner
// squares' occupancy (bit k for place k + 1), the places it reaches: up to
// and including the first occupied place each way, or the end of the line.
inline constexpr std::array<std::array<std::uint8_t, 64>, 8> line_reach = [] {
  std::array<std::array<std::uint8_t, 64>, 8> t{};
  for (int place = 0; place < 8; ++place)
    for (int inner = 0; inner < 64; ++inner) {
      const int occupied = inner << 1;
      int reach = 0;
      for (int p = place + 1; p < 8; ++p) {
        reach |= 1 << p;
        if (occupied & (1 << p)) break;
      }
      for (int p = place - 1; p >= 0; --p) {
        reach |= 1 << p;
        if (occupied & (1 << p)) break;
      }
      t[place][inner] = static_cast<std::uint8_t>(reach);
    }
  return t;
}();

// line_reach for a file: by rank and occupancy, the squares reached on the
// a-file.
inline constexpr std::array<std::array<square_set, 64>, 8> file_a_reach = [] {
  std::array<std::array<square_set, 64>, 8> t{};
  for (int rank = 0; rank < 8; ++rank)
    for (int inner = 0; inner < 64; ++inner)
      for (int p = 0; p < 8; ++p)
        if (line_reach[rank][inner] & (1 << p)) t[rank][inner] |= square_set{1} << (8 * p);
  return t;
}();

// By bit index, the squares of its diagonal (a1-h8 way) and of its
// anti-diagonal (a8-h1 way), the square itself left out.
inline constexpr std::array<std::array<square_set, 64>, 2> diagonals = [] {
  std::array<std::array<square_set, 64>, 2> t{};
  for (int i = 0; i < 64; ++i) {
    t[0][i] = line_beyond[3][i] | line_beyond[7][i];
    t[1][i] = line_beyond[1][i] | line_beyond[5][i];
  }
  return t;
}();

// The squares reached along the diagonal mask (one square per file) from
// the square with bit index i.
constexpr square_set diagonal_targets(square_set mask, int i, square_set occupied) {
  const unsigned inner = static_cast<unsigned>(((occupied & mask) * file_b) >> index_shift);
  return (line_reach[i & 7][inner] * file_a) & mask;
}
}  // namespace slider_detail

// The squares a bishop on the square with bit index i reaches, occupied
// being the men on the board: every empty square of its diagonals up to and
// including the first man each way.
constexpr square_set bishop_targets_over(int i, square_set occupied) {
  using namespace slider_detail;
  return diagonal_targets(diagonals[0][i], i, occupied) | diagonal_targets(diagonals[1][i], i, occupied);
}

// The squares a rook on the square with bit index i reaches, as
// bishop_targets_over does along its rank and file.
constexpr square_set rook_targets_over(int i, square_set occupied) {
  using namespace slider_detail;
  const int rank = i >> 3;
  const int file = i & 7;
  const unsigned rank_inner = static_cast<unsigned>((occupied >> (8 * rank + 1)) & 63);
  const unsigned file_inner =
      static_cast<unsigned>((((occupied >> file) & file_a) * file_gather) >> index_shift);
  return (square_set{line_reach[file][rank_inner]} << (8 * rank)) | (file_a_reach[rank][file_inner] << file);
}
