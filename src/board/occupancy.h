// The board's occupancy as one 64-bit set, kept by make/unmake beside the
// mailbox, and the line questions it answers without walking: whether the
// squares between two men are empty, and which man a line meets first.
// A walk along a line ends where the data says, so its exit branch is
// mispredicted about once a walk; these answers take a few fixed steps.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "board/attacks.h"
#include "board/board.h"
#include "board/types.h"

using square_set = std::uint64_t;

// Mailbox square to bit index (a1 0, h1 7, a8 56) and back; the first only
// for squares on the board.
constexpr int sq_index(int sq) { return ((sq >> 1) & 0x78) + (sq & 0xF) - 0x24; }
constexpr int sq_of_index(int i) { return i + (i & 0x38) + 0x44; }

// The bit of each mailbox square, 0 off the board.
inline constexpr std::array<square_set, 256> sq_set = [] {
  std::array<square_set, 256> t{};
  for (int s = 0; s < 256; ++s)
    if (sq_on_board(s)) t[s] = square_set{1} << sq_index(s);
  return t;
}();

// The eight line steps in one order; a step's place in it by step + 17,
// -1 for a step that is not a line.
inline constexpr int line_steps[8] = {1, 15, 16, 17, -1, -15, -16, -17};
inline constexpr std::array<std::int8_t, 35> line_of_step = [] {
  std::array<std::int8_t, 35> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 8; ++i) t[line_steps[i] + 17] = static_cast<std::int8_t>(i);
  return t;
}();

// The line running the other way: the steps are listed so that it is four
// places on.
constexpr int line_opposite(int line) { return line ^ 4; }

// By square difference (to - from + delta_offset, as in attacks.h), the line
// from from towards to, -1 where the two share no line.
inline constexpr std::array<std::int8_t, 239> line_of_delta = [] {
  std::array<std::int8_t, 239> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 8; ++i)
    for (int k = 1; k <= 7; ++k) t[k * line_steps[i] + delta_offset] = static_cast<std::int8_t>(i);
  return t;
}();

// By line (in line_steps order) and bit index, the squares beyond the
// square along the line to the edge. Steps up the mailbox are steps up the
// bit order, so the first square a line meets is its lowest set bit for the
// first four lines and its highest for the last four.
inline constexpr std::array<std::array<square_set, 64>, 8> line_beyond = [] {
  std::array<std::array<square_set, 64>, 8> t{};
  for (int line = 0; line < 8; ++line)
    for (int i = 0; i < 64; ++i)
      for (int s = sq_of_index(i) + line_steps[line]; sq_on_board(s); s += line_steps[line])
        t[line][i] |= square_set{1} << sq_index(s);
  return t;
}();

// The squares strictly between from and to, which lie on line (the line
// from from towards to).
inline square_set squares_between(int from, int to, int line) {
  return line_beyond[line][sq_index(from)] & line_beyond[line_opposite(line)][sq_index(to)];
}

// Whether nothing stands strictly between from and to on line (from from
// towards to): the walk from from + step that must reach to.
inline bool line_clear(const board_state& board, int from, int to, int line) {
  return (squares_between(from, to, line) & board.occupied) == 0;
}

// The first occupied square along line from from, or no_square where the
// line runs off the board empty; no_square reads as edge_code, so a caller
// that tests the man it finds needs no case for the edge.
inline int first_man(const board_state& board, int from, int line) {
  const square_set men = line_beyond[line][sq_index(from)] & board.occupied;
  if (men == 0) return no_square;
  return sq_of_index(line < 4 ? std::countr_zero(men) : 63 - std::countl_zero(men));
}

// Whether piece, standing on square, attacks target with the men between as
// the board has them. Knights, kings and pawns reach only neighbouring
// squares of theirs, so only a slider needs its path clear.
inline bool man_attacks(const board_state& board, int piece, int square, int target) {
  const int d = target - square + delta_offset;
  return (delta_attackers[d] & piece) != 0 &&
         (!code_is_slider(piece) || line_clear(board, square, target, line_of_delta[d]));
}

// The line a man of colour would attack target along once the man on square
// has left it: square and target on a clear line, and behind square a slider
// of colour that moves along it. Returns the step from square towards
// target, 0 where leaving square uncovers nothing.
inline int line_uncovered(const board_state& board, int square, int target, int colour) {
  const int line = line_of_delta[target - square + delta_offset];
  if (line < 0 || !line_clear(board, square, target, line)) return 0;
  const int step = line_steps[line];
  const int man = board.occupant[first_man(board, square, line_opposite(line))];
  return code_has_colour(man, colour) && (man & step_sliders[step + 17]) != 0 ? step : 0;
}
