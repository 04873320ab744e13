/*
 * Caps the multipliers for endings the weaker side can hold, starting from the material scales.
 * Most positions leave draw_rules at its first flag test. The others pass per-side rules for a
 * pawn's king-blocked path, which cap only the pawn side's multiplier. Recognised small endings
 * then go through normalise_men, so that one set of geometric tests serves both colours and both
 * wings. A test that holds caps both multipliers at one sixteenth.
 */
#include "eval/draw_rules.h"

#include "board/attacks.h"
#include "board/board.h"
#include "board/types.h"
#include "eval/material.h"
#include "eval/pawns.h"

namespace {

// Squares as seen after normalise_men: the pawn side plays up the board.
constexpr int sq_at(int file, int rank) { return sq_make(4 + file, 3 + rank); }  // file 0..7, rank 1..8
constexpr int n_a7 = sq_at(0, 7), n_b7 = sq_at(1, 7), n_c7 = sq_at(2, 7), n_d7 = sq_at(3, 7), n_e7 = sq_at(4, 7);
constexpr int n_g7 = sq_at(6, 7), n_h7 = sq_at(7, 7);
constexpr int n_a8 = sq_at(0, 8), n_b8 = sq_at(1, 8), n_c8 = sq_at(2, 8), n_d8 = sq_at(3, 8), n_e8 = sq_at(4, 8);
constexpr int rank8 = 11;
constexpr int file_a = 4, file_b = 5, file_d = 7;

bool has_bishop_on_colour(const board_state& board, int colour, int square) {
  const int bishop = white_bishop + colour;
  for (const int* p = board.piece_list[colour]; *p; ++p)
    if (board.occupant[*p] == bishop && sq_colour(*p) == sq_colour(square)) return true;
  return false;
}

void lower(int& value, int limit) {
  if (limit < value) value = limit;
}

// The bishop on from reaches to along its diagonal, stopped only by the
// square block (the other king).
bool bishop_reaches(int from, int to, int block) {
  // The flag test must come first: it ensures that stepping from one square meets the other, which
  // is what ends the loop below.
  if (!(delta_attackers[to - from + delta_offset] & flag_bishop)) return false;
  const int step = delta_step[to - from + delta_offset];
  for (int s = from + step;; s += step) {
    if (s == to) return true;
    if (s == block) return false;
  }
}

// Some square in front of the pawn, up to the last rank, is the bishop's own
// square or one it reaches.
bool bishop_stops_pawn(int pawn, int bishop, int bishop_king) {
  // The bishop's own square is tested before its reach, so bishop_reaches is not asked about a
  // zero difference.
  for (int s = pawn + 16; sq_rank(s) <= rank8; s += 16)
    if (s == bishop || bishop_reaches(bishop, s, bishop_king)) return true;
  return false;
}

bool knight_stops_pawn(int pawn, int knight) {
  // Against an a-pawn, control of the promotion square alone does not count, so the scan ends on
  // the seventh rank. Normalising has already turned an h-pawn into an a-pawn.
  const int last = sq_file(pawn) == file_a ? rank8 - 1 : rank8;
  for (int s = pawn + 16; sq_rank(s) <= last; s += 16)
    if (s == knight || (delta_attackers[s - knight + delta_offset] & flag_knight)) return true;
  return false;
}

bool rook_pawn_rook_draw(const int* men) {
  // Pieces precede pawns in a normalised list, so the pawn is third here, not second as in the
  // endings without a piece beside it.
  const int k = men[0], r = men[1], p = men[2], k2 = men[3], r2 = men[4];
  const int prom = sq_make(sq_file(p), rank8);
  if (k2 == prom && sq_file(r2) > sq_file(p)) return true;
  if (sq_file(k2) == sq_file(p) && sq_rank(k2) > sq_rank(p)) return true;
  // The pawn side's rook stands in front of its own pawn on the seventh, and the other rook is on
  // that file. From the fourth rank up (7 is 3 + 4), that rook needs the pawn's king more than two
  // steps from the pawn; lower down, more than one is enough.
  if (r == prom && sq_rank(p) == rank8 - 1 && (k2 == n_g7 || k2 == n_h7) && sq_file(r2) == sq_file(p))
    return sq_rank(r2) >= 7 ? king_dist(k, p) > 2 : king_dist(k, p) > 1;
  return false;
}

}  // namespace

void normalise_men(const board_state& board, int colour, int men_list[men_list_size]) {
  int n = 0;
  for (int side : {colour, colour ^ 1}) {
    for (const int* p = board.piece_list[side]; *p; ++p) men_list[n++] = *p;
    for (const int* p = board.pawn_list[side]; *p; ++p) men_list[n++] = *p;
  }
  men_list[n] = 0;
  int flip = 0;
  // Files run 4..11, so XOR with 0x0F swaps a with h, and XOR with 0xF0 swaps the first rank with
  // the eighth. A black pawn on h2, 0x5B, becomes 0xA4, which is a7. Every man gets the same flip,
  // so whether two squares share a colour is unchanged.
  if (board.pawn_list[colour][0] != 0 && sq_file(board.pawn_list[colour][0]) > 7) flip ^= 0x0F;
  if (colour == black) flip ^= 0xF0;
  for (int i = 0; i < n; ++i) men_list[i] ^= flip;
}

bool kpkq_drawish(const int* men, bool other_to_move) {
  const int kp = men[0], p = men[1], kq = men[2], q = men[3];
  const bool o = other_to_move;
  int t;
  if (p == n_a7) {
    if (kp == n_b7 || kp == n_b8) {
      // t is the distance the queen's king must exceed. From e5 it is 4 steps from a8, so the
      // ending holds with the pawn side to move (limit 3) but not with the queen's side to move
      // (limit 4).
      t = o ? 4 : 3;
    } else if (kp == n_a8 || ((kp == n_c7 || kp == n_c8) && q != n_a8)) {
      if (o && sq_file(q) != file_b) return false;
      t = 4;
    } else {
      return false;
    }
    return king_dist(kq, n_a8) > t;
  }
  if (p == n_c7) {
    // True when the step looked up for queen to pawn equals the step from pawn to king, as with
    // queen e7, pawn c7 and king b7. The queen's king must then be one step farther away.
    const bool in_line = delta_line_step[n_c7 - q + delta_offset] == kp - n_c7;
    if (kp == n_c8) {
      t = o ? 5 : 4;
    } else if (kp == n_b7 || kp == n_b8) {
      t = (in_line ? 4 : 3) - (o ? 0 : 1);
    } else if (kp == n_d7 || kp == n_d8) {
      t = (in_line ? 5 : 4) - (o ? 0 : 1);
    } else if (kp == n_a7 || kp == n_a8) {
      if (q == n_c8 || (o && sq_file(q) != file_b)) return false;
      t = 3;
    } else if (kp == n_e7 || kp == n_e8) {
      if (q == n_c8 || (o && sq_file(q) != file_d)) return false;
      t = 4;
    } else {
      return false;
    }
    return king_dist(kq, n_c8) > t;
  }
  return false;
}

bool kpkr_drawish(const int* men, bool other_to_move) {
  const int kp = men[0], p = men[1], kr = men[2], r = men[3];
  const int prom = sq_make(sq_file(p), rank8);
  const int near = king_dist(kp, p);
  if (near != 1) {
    const int rank_gap = sq_rank(kp) > sq_rank(p) ? sq_rank(kp) - sq_rank(p) : sq_rank(p) - sq_rank(kp);
    // A king two steps away passes only if the gap is in files, with at most one rank between. The
    // file sum below is therefore even, and its half is the file between king and pawn.
    if (near != 2 || rank_gap > 1) return false;
    if (other_to_move && sq_file(r) != (sq_file(kp) + sq_file(p)) / 2) return false;
  }
  // n estimates the moves needed to promote with the king at hand. With king d7, pawn c6 and rook
  // h1 it is 1 + 2, less 1 for the rook being off both the last rank and the pawn's file, giving
  // 2. With the pawn side to move it drops to 1, so the rook's king must be at least 2 steps from
  // c8.
  int n = king_dist(kp, prom) + king_dist(p, prom);
  if (kp == prom) ++n;
  // A king directly in front must step aside, which costs a move. If it also stands on the
  // promotion square, both additions apply.
  if (kp == p + 16) {
    if (sq_file(p) == file_a) return false;
    ++n;
  }
  if (sq_rank(r) != rank8 && sq_file(r) != sq_file(p)) --n;
  if (!other_to_move) --n;
  return n < king_dist(kr, prom);
}

void draw_rules(const board_state& board, const material_entry& material, int draw_mul[2]) {
  draw_mul[white] = material.scale[white];
  draw_mul[black] = material.scale[black];

  // Most positions meet none of the rules below: no side rule flag and no
  // ending of their own leave the multipliers at the material scales. The
  // material entry keeps the answer as one flag, for one branch.
  if (!(material.flags & draw_rules_apply)) return;

  for (int x = white; x <= black; ++x) {
    const int y = x ^ 1;
    const int king_y = king_square(board, y);
    const int flags = material.side_flags[x];
    // Asked only where a rule that reads it applies.
    const int lone = flags & (rook_pawn_rule | bishop_rule) ? lone_file_pawn(board, x) : 0;
    // The low four bits hold the file and the bits above them the rank; zero means there is no
    // such pawn.
    const int lone_file = lone & 15;
    const int lone_rank = lone >> 4;
    if ((flags & rook_pawn_rule) && lone != 0 && (lone_file == 4 || lone_file == 11)) {
      // The defending king on or next to the promotion square takes away all of x's winning
      // chances, unless x has a bishop of that square's colour.
      const int prom = sq_make(lone_file, 11 ^ rel_rank_xor[x]);
      if (king_dist(king_y, prom) <= 1 && !has_bishop_on_colour(board, x, prom)) lower(draw_mul[x], 0);
    }
    if ((flags & bishop_rule) && lone != 0 && sq_file(king_y) == lone_file && rel_rank(king_y, x) > lone_rank &&
        !has_bishop_on_colour(board, x, king_y))
      lower(draw_mul[x], 1);
    // Only the first listed pawn is read. The king must be ahead of it on its file, and the pawn
    // no farther than its sixth rank, which is 9 in these numbers.
    if (flags & knight_rule) {
      const int pawn = board.pawn_list[x][0];
      if (sq_file(king_y) == sq_file(pawn) && rel_rank(king_y, x) > rel_rank(pawn, x) && rel_rank(pawn, x) <= 9)
        lower(draw_mul[x], 1);
    }
  }

  int c;
  // c is the side with the pawn, whichever colour that is, because the tests below expect its men
  // first and its pawn moving up.
  switch (material.ending) {
    case ending_kqkp:
    case ending_krkp:
    case ending_kbkp:
    case ending_knkp:
    case ending_kknp:
    case ending_krkrp:
    case ending_kbkbp: c = black; break;
    case ending_kpkq:
    case ending_kpkr:
    case ending_kpkb:
    case ending_kpkn:
    case ending_knpk:
    case ending_krpkr:
    case ending_kbpkb: c = white; break;
    default: c = -1; break;
  }
  if (c >= 0) {
    int men[men_list_size];
    normalise_men(board, c, men);
    const bool other_to_move = board.side_to_move != c;
    bool holds = false;
    switch (material.ending) {
      case ending_kqkp:
      case ending_kpkq: holds = kpkq_drawish(men, other_to_move); break;
      case ending_krkp:
      case ending_kpkr: holds = kpkr_drawish(men, other_to_move); break;
      case ending_kbkp:
      case ending_kpkb: holds = bishop_stops_pawn(men[1], men[3], men[2]); break;
      case ending_knkp:
      case ending_kpkn: holds = knight_stops_pawn(men[1], men[3]); break;
      case ending_knpk:
      case ending_kknp: holds = men[2] == n_a7 && king_dist(men[3], n_a8) <= 1; break;
      case ending_krpkr:
      case ending_krkrp: holds = rook_pawn_rook_draw(men); break;
      case ending_kbpkb:
      case ending_kbkbp:
        // With bishops on opposite colours, the pawn's own bishop can never contest the square
        // where the other one stops the pawn.
        holds = sq_colour(men[1]) != sq_colour(men[4]) && bishop_stops_pawn(men[2], men[4], men[3]);
        break;
      default: break;
    }
    if (holds) {
      // Both sides are capped, since neither is expected to win: a blended score of 320 shrinks to
      // 20. One rather than zero keeps a slight preference and avoids the evaluation's immediate
      // draw return, which needs both multipliers at zero.
      lower(draw_mul[white], 1);
      lower(draw_mul[black], 1);
    }
  }

  lower(draw_mul[white], material.scale[white]);
  lower(draw_mul[black], material.scale[black]);
}
