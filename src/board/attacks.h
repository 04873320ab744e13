// Attack questions on the mailbox, answered from tables indexed by the
// difference of two squares (delta + 119), plus at most one short walk.
#pragma once

#include <array>

#include "board/board.h"
#include "board/types.h"

constexpr int delta_offset = 119;

namespace attack_detail {
constexpr int abs_int(int v) { return v < 0 ? -v : v; }
struct delta_tables {
  std::array<int, 239> attackers{};
  std::array<int, 239> line_step{};
  std::array<int, 239> step{};
  std::array<int, 239> dist{};
};
constexpr delta_tables build_delta_tables() {
  delta_tables t{};
  for (int dr = -7; dr <= 7; ++dr)
    for (int df = -7; df <= 7; ++df) {
      int d = 16 * dr + df;
      int a = abs_int(dr), b = abs_int(df);
      t.dist[d + delta_offset] = a > b ? a : b;
    }
  constexpr int diagonal[4] = {-17, -15, 15, 17};
  constexpr int straight[4] = {-16, -1, 1, 16};
  for (int inc : diagonal)
    for (int k = 1; k <= 7; ++k) {
      t.attackers[k * inc + delta_offset] |= flag_bishop;
      t.line_step[k * inc + delta_offset] = inc;
      t.step[k * inc + delta_offset] = inc;
    }
  for (int inc : straight)
    for (int k = 1; k <= 7; ++k) {
      t.attackers[k * inc + delta_offset] |= flag_rook;
      t.line_step[k * inc + delta_offset] = inc;
      t.step[k * inc + delta_offset] = inc;
    }
  for (int inc : {-17, -16, -15, -1, 1, 15, 16, 17}) t.attackers[inc + delta_offset] |= flag_king;
  for (int inc : {-33, -31, -18, -14, 14, 18, 31, 33}) {
    t.attackers[inc + delta_offset] |= flag_knight;
    t.step[inc + delta_offset] = inc;
  }
  t.attackers[15 + delta_offset] |= flag_white_pawn;
  t.attackers[17 + delta_offset] |= flag_white_pawn;
  t.attackers[-15 + delta_offset] |= flag_black_pawn;
  t.attackers[-17 + delta_offset] |= flag_black_pawn;
  return t;
}
inline constexpr delta_tables deltas = build_delta_tables();
}  // namespace attack_detail

// Piece flag bits of the men that, from the origin on an empty board, attack
// the target.
inline constexpr std::array<int, 239> delta_attackers = attack_detail::deltas.attackers;
// Unit step from origin towards target along a line, 0 off the lines.
inline constexpr std::array<int, 239> delta_line_step = attack_detail::deltas.line_step;
// As delta_line_step, and each knight delta maps to itself.
inline constexpr std::array<int, 239> delta_step = attack_detail::deltas.step;
inline constexpr std::array<int, 239> king_dist_table = attack_detail::deltas.dist;

// Index increment + 17: the slider bit that moves along that increment.
inline constexpr std::array<int, 35> step_sliders = [] {
  std::array<int, 35> t{};
  t[-1 + 17] = t[1 + 17] = t[-16 + 17] = t[16 + 17] = flag_rook;
  t[-15 + 17] = t[15 + 17] = t[-17 + 17] = t[17 + 17] = flag_bishop;
  return t;
}();

// knight 0, bishop 1, rook 2, queen 3, -1 otherwise.
inline constexpr std::array<int, 256> attack_kind = [] {
  std::array<int, 256> t{};
  for (int& v : t) v = -1;
  t[white_knight] = t[black_knight] = 0;
  t[white_bishop] = t[black_bishop] = 1;
  t[white_rook] = t[black_rook] = 2;
  t[white_queen] = t[black_queen] = 3;
  return t;
}();

inline int sq_delta(int from, int to) { return to - from + delta_offset; }
inline int king_dist(int a, int b) { return king_dist_table[b - a + delta_offset]; }

// The checkers of the side to move.
struct attack_info {
  int checker_count;
  int checker_sq[3];    // then 0
  int checker_step[3];  // from the king towards a slider; 0 for pawn or knight
};

void find_checkers(const board_state& board, attack_info& info);
bool in_check(const board_state& board);
// Whether a man of colour attacks square on the board that occupant_at
// describes: occupant_at(s) gives the piece code it reads on s. Pieces of
// colour attack from the board's own list, so occupant_at may empty squares
// or fill them with men of the other colour, and may empty pawns of colour,
// but never a piece of colour. One walk serves the board as it stands, a
// castling rook lifted off it, and the board after an en-passant capture; the
// reader inlines, so each keeps the cost of a walk written for it alone.
template <typename occupant_reader>
inline bool sq_attacked_on(const board_state& board, int square, int colour, occupant_reader occupant_at) {
  const int inc = pawn_step[colour];
  const int pawn = pawn_code[colour];
  if (occupant_at(square - inc - 1) == pawn || occupant_at(square - inc + 1) == pawn) return true;
  for (const int* p = board.piece_list[colour]; *p != 0; ++p) {
    const int from = *p;
    const int d = square - from + delta_offset;
    if (!(delta_attackers[d] & board.occupant[from])) continue;
    const int step = delta_step[d];
    int s = from + step;
    while (s != square && occupant_at(s) == 0) s += step;
    if (s == square) return true;
  }
  return false;
}

// Whether a man of colour attacks square (on the board), the men between as
// the board has them.
bool sq_attacked_by(const board_state& board, int square, int colour);
// As sq_attacked_by with the square lifted read as empty (a castling rook
// about to leave); lifted holds no man of colour.
bool sq_attacked_lifted(const board_state& board, int square, int colour, int lifted);
bool pinned_to_king(const board_state& board, int square, int colour);
