// The board's occupancy as one 64-bit set, kept by make/unmake beside the
// mailbox, and the line questions it answers without walking: whether the
// squares between two men are empty, and which man a line meets first.
// A walk along a line ends where the data says, so its exit branch is
// mispredicted about once a walk; these answers take a few fixed steps.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "board/attacks.h"
#include "board/board.h"
#include "board/types.h"

using square_set = std::uint64_t;

// The number of squares in a set. std::popcount where the target has an
// instruction for it; the default x86 targets have none, and there the
// library's routine is a call, slower than these few fixed steps.
constexpr int set_count(square_set s) {
#if defined(__POPCNT__) || !(defined(__x86_64__) || defined(__i386__))
  return std::popcount(s);
#else
  s -= (s >> 1) & 0x5555555555555555;
  s = (s & 0x3333333333333333) + ((s >> 2) & 0x3333333333333333);
  s = (s + (s >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<int>((s * 0x0101010101010101) >> 56);
#endif
}
static_assert(set_count(0) == 0 && set_count(~square_set{0}) == 64 && set_count(0x8000000000000001) == 2);

// The a-file and the h-file as sets.
inline constexpr square_set file_a_set = 0x0101010101010101;
inline constexpr square_set file_h_set = file_a_set << 7;

// Where pawns of colour standing on the squares of pawns take to the
// board's left (towards the a-file) and right: the squares they attack,
// each one a square with such a pawn on that rear diagonal.
constexpr square_set pawn_takes_left(square_set pawns, int colour) {
  return colour == white ? (pawns & ~file_a_set) << 7 : (pawns & ~file_a_set) >> 9;
}
constexpr square_set pawn_takes_right(square_set pawns, int colour) {
  return colour == white ? (pawns & ~file_h_set) << 9 : (pawns & ~file_h_set) >> 7;
}
// Multiplied by a file's men moved to the a-file, puts them in the top
// byte, rank 1 lowest: the partial products never meet, so nothing carries.
inline constexpr square_set file_to_byte = 0x0102040810204080;
// Checked for every set of men on a file.
static_assert([] {
  for (int men = 0; men < 256; ++men) {
    square_set file = 0;
    for (int rank = 0; rank < 8; ++rank)
      if (men >> rank & 1) file |= square_set{1} << (8 * rank);
    if (((file * file_to_byte) >> 56) != static_cast<square_set>(men)) return false;
  }
  return true;
}());

// By bit index, the squares of the diagonal (file and rank rising
// together) and of the anti-diagonal through the square. A diagonal holds
// one square per file it crosses: multiplied by file_a_set, its men gather
// by file in the top byte, and a byte multiplied by file_a_set and masked
// by the diagonal puts each file's bit back on the diagonal's square of
// that file.
struct diagonal_masks {
  std::array<square_set, 64> rising;
  std::array<square_set, 64> falling;
};
inline constexpr diagonal_masks diagonal_sets = [] {
  diagonal_masks t{};
  for (int i = 0; i < 64; ++i)
    for (int j = 0; j < 64; ++j) {
      const int df = (j & 7) - (i & 7), dr = (j >> 3) - (i >> 3);
      if (df == dr) t.rising[i] |= square_set{1} << j;
      if (df == -dr) t.falling[i] |= square_set{1} << j;
    }
  return t;
}();
// Each diagonal's men gather onto exactly the files it crosses.
static_assert([] {
  for (int i = 0; i < 64; ++i)
    for (const square_set line : {diagonal_sets.rising[i], diagonal_sets.falling[i]}) {
      square_set files = 0;
      for (int j = 0; j < 64; ++j)
        if (line >> j & 1) files |= square_set{1} << (j & 7);
      if ((line * file_a_set) >> 56 != files) return false;
    }
  return true;
}());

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

// Whether the man on square may be pinned to the king on k by colour's
// sliders: square on one of k's lines, and on k's ray through him a slider
// of colour that moves along that line. False means line_uncovered(board,
// square, k, colour) is 0, found from the kinds' sets without its walk.
inline bool pin_possible(const board_state& board, int square, int k, int colour) {
  const int line = line_of_delta[square - k + delta_offset];
  if (line < 0) return false;
  // The odd lines are the diagonals.
  static_assert(line_steps[1] == 15 && line_steps[3] == 17 && line_steps[5] == -15 && line_steps[7] == -17);
  const std::uint64_t* kinds = board.men_of_kind;
  const int slider_kind = (line & 1) != 0 ? kind_white_bishop : kind_white_rook;
  const square_set pinners = kinds[slider_kind + colour] | kinds[kind_white_queen + colour];
  return (line_beyond[line][sq_index(k)] & pinners) != 0;
}

// Of the men on a line from a square (line_beyond & occupied), the one
// nearest to the square as a set, empty where there is none: the lowest
// bit for a line up the board, the highest for one down. No branch.
template <int line>
inline square_set nearest_man(square_set men) {
  if constexpr (line < 4)
    return men & (0 - men);
  else
    return (square_set{1} << (63 - std::countl_zero(men | 1))) & men;
}

// The squares a knight or king on each bit index reaches, and those a pawn
// of each colour takes on. Within each set, increasing bit order is the
// order of the step lists (and left before right for pawns), so a scan of
// its bits lists moves in generation order.
constexpr square_set step_targets(int i, const int* steps) {
  square_set t = 0;
  for (const int* s = steps; *s != 0; ++s)
    if (sq_on_board(sq_of_index(i) + *s)) t |= square_set{1} << sq_index(sq_of_index(i) + *s);
  return t;
}
inline constexpr std::array<square_set, 64> knight_targets = [] {
  std::array<square_set, 64> t{};
  for (int i = 0; i < 64; ++i) t[i] = step_targets(i, knight_steps);
  return t;
}();
inline constexpr std::array<square_set, 64> king_targets = [] {
  std::array<square_set, 64> t{};
  for (int i = 0; i < 64; ++i) t[i] = step_targets(i, king_steps);
  return t;
}();
inline constexpr std::array<std::array<square_set, 64>, 2> pawn_targets = [] {
  std::array<std::array<square_set, 64>, 2> t{};
  for (int c = 0; c < 2; ++c) {
    const int takes[3] = {pawn_step[c] - 1, pawn_step[c] + 1, 0};
    for (int i = 0; i < 64; ++i) t[c][i] = step_targets(i, takes);
  }
  return t;
}();

// By bit index, the squares a diagonal and a straight slider reach from
// there on an empty board.
inline constexpr std::array<square_set, 64> diagonal_rays = [] {
  std::array<square_set, 64> t{};
  for (int i = 0; i < 64; ++i) t[i] = line_beyond[1][i] | line_beyond[3][i] | line_beyond[5][i] | line_beyond[7][i];
  return t;
}();
inline constexpr std::array<square_set, 64> straight_rays = [] {
  std::array<square_set, 64> t{};
  for (int i = 0; i < 64; ++i) t[i] = line_beyond[0][i] | line_beyond[2][i] | line_beyond[4][i] | line_beyond[6][i];
  return t;
}();

// The men of colour pinned to their king: each alone between the king and
// an enemy slider that moves along their line. The same men pinned_to_king
// names one at a time, found from the kinds' sets.
inline square_set pinned_men(const board_state& board, int colour) {
  const int k = board.piece_list[colour][0];
  const int k64 = sq_index(k);
  const int opp = colour ^ 1;
  const std::uint64_t* kinds = board.men_of_kind;
  const square_set queens = kinds[kind_white_queen + opp];
  square_set pinners = (diagonal_rays[k64] & (kinds[kind_white_bishop + opp] | queens)) |
                       (straight_rays[k64] & (kinds[kind_white_rook + opp] | queens));
  square_set pinned = 0;
  for (; pinners != 0; pinners &= pinners - 1) {
    const int p = sq_of_index(std::countr_zero(pinners));
    const square_set between = squares_between(k, p, line_of_delta[p - k + delta_offset]) & board.occupied;
    if ((between & (between - 1)) == 0) pinned |= between & board.men_of[colour];
  }
  return pinned;
}
