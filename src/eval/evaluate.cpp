#include "eval/evaluate.h"

#include <array>
#include <bit>
#include <cstdint>

#include "board/attacks.h"
#include "board/board.h"
#include "board/exchange.h"
#include "board/occupancy.h"
#include "board/slider_sets.h"
#include "board/types.h"
#include "eval/draw_rules.h"
#include "eval/king_shelter.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/piece_square.h"
#include "eval/score.h"
#include "eval/score_cache.h"
#include "eval/siege.h"

// Set by eval_setup, before any evaluation, from the option values.
int piece_weight;
int king_weight;
int passer_weight;
bool lazy_eval;
int lazy_margin;
int lazy_mobility_margin;

namespace {

constexpr int score_clamp = score_mate_band;

constexpr int sq(int file, int rank) { return sq_make(4 + file, 3 + rank); }  // file 0..7, rank 1..8

constexpr std::array<int, 256> siege_unit = [] {
  std::array<int, 256> t{};
  t[white_knight] = t[black_knight] = 1;
  t[white_bishop] = t[black_bishop] = 1;
  t[white_rook] = t[black_rook] = 2;
  t[white_queen] = t[black_queen] = 4;
  return t;
}();

constexpr std::array<int, 16> siege_scale = {0,   0,   128, 192, 224, 240, 248, 252,
                                             254, 255, 256, 256, 256, 256, 256, 256};

constexpr std::array<std::array<int, 64>, 2> knight_outpost = [] {
  std::array<std::array<int, 64>, 2> t{};
  constexpr int front[8] = {0, 2, 5, 10, 10, 5, 2, 0};
  constexpr int deep[8] = {0, 0, 4, 5, 5, 4, 0, 0};
  for (int f = 0; f < 8; ++f) {
    t[white][8 * 3 + f] = front[f];  // rank 4
    t[white][8 * 4 + f] = front[f];  // rank 5
    t[white][8 * 5 + f] = deep[f];   // rank 6
    t[black][8 * 4 + f] = front[f];  // rank 5
    t[black][8 * 3 + f] = front[f];  // rank 4
    t[black][8 * 2 + f] = deep[f];   // rank 3
  }
  return t;
}();

constexpr std::array<int, 16> advance_bonus = {0, 2, 5, 8, 12, 15, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};

constexpr int abs_int(int v) { return v < 0 ? -v : v; }

// The attackers' count and units, scaled by how many they are.
template <int attacker>
int king_attack(const board_state& board, int king) {
  const siege_count c = king_siege<attacker>(board, king);
  // Both factors are counts, so the product is never negative: an unsigned
  // division is a shift.
  return static_cast<int>(static_cast<unsigned>(siege_scale[c.attackers] * c.units * 20) / 256);
}

// Made inside the evaluation: as a call of its own per colour (the
// profile-guided build chose one) the bench ran about 2 % slower.
template <int x>
[[gnu::always_inline]] inline int king_safety(const board_state& board, const pawn_entry& pawns) {
  constexpr int short_right = x == white ? castle_white_short : castle_black_short;
  constexpr int long_right = x == white ? castle_white_long : castle_black_long;
  const int k = king_square(board, x);
  // The storm on the king's files counts in its shelter and once more on its
  // own: found once.
  const int storm = storm_around(board, sq_file(k), x ^ 1);
  const int t = shelter_only(board, k, x) + storm;
  // The best of staying and each castling still allowed; the castled
  // shelters are at hand in the pawn entry, so a lost right is a select of
  // t, not a branch.
  const int rights = board.castle_rights;
  const int castled_short = rights & short_right ? castle_shelter(pawns, x, castle_short) : t;
  const int castled_long = rights & long_right ? castle_shelter(pawns, x, castle_long) : t;
  int u = castled_short < t ? castled_short : t;
  if (castled_long < u) u = castled_long;
  int s = (t + u) / 2;
  s += storm;
  return -s - king_attack<x ^ 1>(board, k);
}

// By a square's place on a line (0..7), the places above it and below it.
inline constexpr std::array<std::array<std::uint8_t, 8>, 2> places_beyond = [] {
  std::array<std::array<std::uint8_t, 8>, 2> t{};
  for (int place = 0; place < 8; ++place) {
    t[0][place] = static_cast<std::uint8_t>((1 << place) - 1);
    t[1][place] = static_cast<std::uint8_t>(0xFF << (place + 1));
  }
  return t;
}();
constexpr int places_below = 0, places_above = 1;

// A mobility counts the squares a piece reaches, up to and including the
// first man on each line, that are empty, hold an enemy man, or hold one of
// its own pieces it could make room for (not its own pawns or king): the
// set of such squares is counted, given as the squares that are not the
// piece's own pawns or king. Each line's reach and counted squares are
// gathered into a byte, so one look-up counts them.

// A rook's mobility from bit index from.
inline int rook_reach(const board_state& board, int from, square_set counted) {
  using slider_detail::line_reach;
  const int file = from & 7, rank = from >> 3;
  const square_set occupied = board.occupied;
  const auto across = static_cast<unsigned>(occupied >> (8 * rank + 1)) & 63;
  const auto along = static_cast<unsigned>((((occupied >> file) & file_a_set) * file_to_byte) >> 57) & 63;
  const auto counted_across = static_cast<unsigned>(counted >> (8 * rank)) & 0xFF;
  const auto counted_along = static_cast<unsigned>((((counted >> file) & file_a_set) * file_to_byte) >> 56);
  return rset_count[line_reach[file][across] & counted_across] + rset_count[line_reach[rank][along] & counted_along];
}

// A bishop's mobility from bit index from along its two forward lines only:
// for white up the board, the diagonal towards h and the anti-diagonal
// towards a; for black down it, the other halves. A diagonal's men gather
// by file, and a place off the line is never counted.
template <int x>
int bishop_forward_reach(const board_state& board, int from, square_set counted) {
  using slider_detail::line_reach;
  constexpr int rising_half = x == white ? places_above : places_below;
  constexpr int falling_half = x == white ? places_below : places_above;
  const int file = from & 7;
  const square_set occupied = board.occupied;
  const square_set rising = diagonal_sets.rising[from], falling = diagonal_sets.falling[from];
  const auto rising_men = static_cast<unsigned>(((occupied & rising) * file_a_set) >> 57) & 63;
  const auto falling_men = static_cast<unsigned>(((occupied & falling) * file_a_set) >> 57) & 63;
  const auto rising_counted = static_cast<unsigned>(((counted & rising) * file_a_set) >> 56);
  const auto falling_counted = static_cast<unsigned>(((counted & falling) * file_a_set) >> 56);
  return rset_count[line_reach[file][rising_men] & rising_counted & places_beyond[rising_half][file]] +
         rset_count[line_reach[file][falling_men] & falling_counted & places_beyond[falling_half][file]];
}

void passed_pawns(const board_state& board, const pawn_entry& pawns, int x, int& op, int& eg) {
  const int y = x ^ 1;
  const int king_x = king_square(board, x);
  const int king_y = king_square(board, y);
  // Bit i of the passer files stands for file16 4 + i.
  for (unsigned files = pawns.passer_files[x]; files; files &= files - 1) {
    const int f = 4 + std::countr_zero(files);
    const int r = rset_highest[board.pawn_ranks[x][f]];
    const int square = sq_make(f, r ^ rel_rank_xor[x]);
    const int front = square + pawn_step[x];
    const int a = advance_weight[r];
    op += 10 + (60 * a + 128) / 256;
    eg += 20;
    // The rest is weighed by the advance, nothing on the first ranks
    // ((0 * v + 128) / 256 is 0 whatever v is): the race and the exchange
    // on the square in front need not be looked at.
    if (a == 0) continue;
    const int prom = sq_make(f, 11 ^ rel_rank_xor[x]);

    int base = 0;
    bool decided = false;
    if (board.piece_count[y] <= 1) {
      bool ahead = false;
      for (const int* p = board.piece_list[x]; *p; ++p)
        if (sq_file(*p) == f && rel_rank(*p, x) > r) ahead = true;
      bool support_test = ahead;
      if (!ahead) {
        const int from = r == 5 ? front : square;
        const int distance = king_dist(prom, from) + (board.side_to_move == y ? 1 : 0);
        if (king_dist(prom, king_y) > distance) {
          base = 920;
          decided = true;
        } else {
          support_test = true;
        }
      }
      if (support_test && king_dist(king_x, prom) <= 1 && king_dist(king_x, square) <= 1 &&
          !(sq_file(king_x) == f && (f == 4 || f == 11))) {
        base = 920;
        decided = true;
      }
    }
    if (!decided) {
      if (board.occupant[front] != code_empty)
        base = 120;
      else
        base = !exchange_at_least(board, mv_make(square, front), 0) ? 120 : 180;
    }
    const int v = base - 5 * king_dist(front, king_x) + 20 * king_dist(front, king_y);
    if (v > 0) eg += (a * v + 128) / 256;
  }
}

// The squares with one of colour's pawns on their rear diagonal towards
// the h-file (right) and towards the a-file (left): the squares those
// pawns take on.
struct rear_pawns {
  square_set right;
  square_set left;
};
template <int x>
rear_pawns rear_pawns_of(const board_state& board) {
  const square_set pawns = board.men_of_kind[kind_white_pawn + x];
  return {pawn_takes_left(pawns, x), pawn_takes_right(pawns, x)};
}

// The colour is a template argument so that the pawn tests, the forward
// diagonals and the ranks fold into constants in the hot loop. Made inside
// the evaluation: as a call of its own per colour it saved and restored its
// registers twice an evaluation. Every term is a sum over the men, so they
// are walked by their sets, in any order.
template <int x>
[[gnu::always_inline]] inline void piece_activity(const board_state& board, const material_entry& material,
                                                  const pawn_entry& pawns, int& total_op, int& total_eg) {
  // Sums kept in locals: through the references every step would be a store
  // that may alias the board.
  int aop = 0, aeg = 0;
  constexpr int y = x ^ 1;
  const int king_y = king_square(board, y);
  const int king_y64 = sq_index(king_y);
  const int king_y_file = king_y64 & 7, king_y_rank = king_y64 >> 3;
  constexpr int seventh_rank = x == white ? 6 : 1;  // as bit index / 8
  const bool seventh_target = (pawns.pawn_bits[y] & 1) || rel_rank(king_y, x) == 11;
  const square_set* kinds = board.men_of_kind;
  const square_set counted = ~(kinds[kind_white_pawn + x] | kinds[kind_white_king + x]);
  // Men on the enemy's half of the board, and their siege units.
  int count = 0, units = 0;
  auto advanced = [&](int from, int unit) {
    const int far = x == white ? from >= 32 : from < 32;
    count += far;
    units += far * unit;
  };

  for (square_set men = kinds[kind_white_queen + x]; men; men &= men - 1) {
    const int from = std::countr_zero(men);
    const int d = abs_int((from & 7) - king_y_file) + abs_int((from >> 3) - king_y_rank);
    aop += 10 - d;
    aeg += 10 - d;
    if ((from >> 3) == seventh_rank && seventh_target) {
      aop += 10;
      aeg += 20;
    }
    advanced(from, siege_unit[white_queen]);
  }

  for (square_set men = kinds[kind_white_rook + x]; men; men &= men - 1) {
    const int from = std::countr_zero(men);
    const int n = rook_reach(board, from, counted);
    aop += 2 * (n - 7);
    aeg += 4 * (n - 7);
    const int f = from & 7;
    if (board.pawn_ranks[x][4 + f]) {
      aop -= 10;
      aeg -= 10;
    } else {
      if (!board.pawn_ranks[y][4 + f]) {
        aop += 10;
        aeg += 10;
      }
      if (material.side_flags[y] & king_safety_on) {
        const int gap = abs_int(king_y_file - f);
        if (gap == 0)
          aop += 20;
        else if (gap == 1)
          aop += 10;
      }
    }
    if ((from >> 3) == seventh_rank && seventh_target) {
      aop += 20;
      aeg += 40;
    }
    advanced(from, siege_unit[white_rook]);
  }

  // A bishop counts one more unless both squares behind it hold its own
  // pawns.
  const square_set bishops = kinds[kind_white_bishop + x];
  const square_set knights = kinds[kind_white_knight + x];
  const rear_pawns rear = rear_pawns_of<x>(board);
  const square_set shut_in = rear.right & rear.left;
  for (square_set men = bishops; men; men &= men - 1) {
    const int from = std::countr_zero(men);
    const int n = bishop_forward_reach<x>(board, from, counted) + 1 - static_cast<int>((shut_in >> from) & 1);
    aop += 5 * (n - 4);
    aeg += 5 * (n - 4);
    advanced(from, siege_unit[white_bishop]);
  }

  // A knight counts the squares it reaches that the reach table would
  // count (not its own pawns or king) and no enemy pawn guards: all but the
  // king are barred by the pawns alone, read from their sets.
  const square_set knight_barred_here = knight_barred(board, x) | kinds[kind_white_king + x];
  for (square_set men = knights; men; men &= men - 1) {
    const int from = std::countr_zero(men);
    const int n = set_count(knight_targets[from] & ~knight_barred_here);
    aop += 4 * (n - 4);
    aeg += 4 * (n - 4);
    // An outpost where no enemy pawn attacks: the knight's own square is
    // barred only by such a pawn.
    if (!((knight_barred_here >> from) & 1)) {
      const int defenders = static_cast<int>((rear.right >> from) & 1) + static_cast<int>((rear.left >> from) & 1);
      aop += knight_outpost[x][from] * defenders;
    }
    advanced(from, siege_unit[white_knight]);
  }
  aop += advance_bonus[count] * units;
  total_op += aop;
  total_eg += aeg;
}

// One bit index's set, by file 0..7 and rank 1..8.
constexpr square_set bit(int file, int rank) { return square_set{1} << (8 * (rank - 1) + file); }

// The squares where a bishop of each colour may be trapped by an enemy
// pawn: most positions have none there, and one test of the sets passes
// them by; the same for the bishops' home squares below.
constexpr square_set white_trap_squares = bit(0, 7) | bit(1, 8) | bit(7, 7) | bit(6, 8) | bit(0, 6) | bit(7, 6);
constexpr square_set black_trap_squares = bit(0, 2) | bit(1, 1) | bit(7, 2) | bit(6, 1) | bit(0, 3) | bit(7, 3);

// The fixed patterns: trapped bishops, bishops behind a blocked centre
// pawn, rooks shut in by their king. Made inside the evaluation: as a call
// of its own (the profile-guided build chose one) it cost more than its
// tests.
[[gnu::always_inline]] inline void patterns(const board_state& board, int& op, int& eg) {
  const int* at = board.occupant;
  // The kings' squares are at hand in the lists: a comparison each, no look-up.
  const int white_king_sq = king_square(board, white), black_king_sq = king_square(board, black);
  auto both = [&](int v) {
    op += v;
    eg += v;
  };
  const square_set white_bishops = board.men_of_kind[kind_white_bishop];
  const square_set black_bishops = board.men_of_kind[kind_black_bishop];
  if ((white_bishops & white_trap_squares) | (black_bishops & black_trap_squares)) {
    if ((at[sq(0, 7)] == white_bishop && at[sq(1, 6)] == black_pawn) ||
        (at[sq(1, 8)] == white_bishop && at[sq(2, 7)] == black_pawn))
      both(-100);
    if ((at[sq(7, 7)] == white_bishop && at[sq(6, 6)] == black_pawn) ||
        (at[sq(6, 8)] == white_bishop && at[sq(5, 7)] == black_pawn))
      both(-100);
    if ((at[sq(0, 2)] == black_bishop && at[sq(1, 3)] == white_pawn) ||
        (at[sq(1, 1)] == black_bishop && at[sq(2, 2)] == white_pawn))
      both(100);
    if ((at[sq(7, 2)] == black_bishop && at[sq(6, 3)] == white_pawn) ||
        (at[sq(6, 1)] == black_bishop && at[sq(5, 2)] == white_pawn))
      both(100);
    if (at[sq(0, 6)] == white_bishop && at[sq(1, 5)] == black_pawn) both(-50);
    if (at[sq(7, 6)] == white_bishop && at[sq(6, 5)] == black_pawn) both(-50);
    if (at[sq(0, 3)] == black_bishop && at[sq(1, 4)] == white_pawn) both(50);
    if (at[sq(7, 3)] == black_bishop && at[sq(6, 4)] == white_pawn) both(50);
  }
  // A bishop at home behind its blocked centre pawn.
  if ((white_bishops & (bit(2, 1) | bit(5, 1))) | (black_bishops & (bit(2, 8) | bit(5, 8)))) {
    if (at[sq(2, 1)] == white_bishop && at[sq(3, 2)] == white_pawn && at[sq(3, 3)] != code_empty) op -= 50;
    if (at[sq(5, 1)] == white_bishop && at[sq(4, 2)] == white_pawn && at[sq(4, 3)] != code_empty) op -= 50;
    if (at[sq(2, 8)] == black_bishop && at[sq(3, 7)] == black_pawn && at[sq(3, 6)] != code_empty) op += 50;
    if (at[sq(5, 8)] == black_bishop && at[sq(4, 7)] == black_pawn && at[sq(4, 6)] != code_empty) op += 50;
  }
  // A rook in or beside the corner, shut in by its king.
  if ((white_king_sq == sq(2, 1) || white_king_sq == sq(1, 1)) &&
      (at[sq(0, 1)] == white_rook || at[sq(0, 2)] == white_rook || at[sq(1, 1)] == white_rook))
    op -= 50;
  if ((white_king_sq == sq(5, 1) || white_king_sq == sq(6, 1)) &&
      (at[sq(7, 1)] == white_rook || at[sq(7, 2)] == white_rook || at[sq(6, 1)] == white_rook))
    op -= 50;
  if ((black_king_sq == sq(2, 8) || black_king_sq == sq(1, 8)) &&
      (at[sq(0, 8)] == black_rook || at[sq(0, 7)] == black_rook || at[sq(1, 8)] == black_rook))
    op += 50;
  if ((black_king_sq == sq(5, 8) || black_king_sq == sq(6, 8)) &&
      (at[sq(7, 8)] == black_rook || at[sq(7, 7)] == black_rook || at[sq(6, 8)] == black_rook))
    op += 50;
}

int blend(int phase, int op, int eg) { return (phase * eg + (256 - phase) * op) / 256; }

int clamp_score(int v) { return v > score_clamp ? score_clamp : (v < -score_clamp ? -score_clamp : v); }

// A white-minus-black score seen from the side to move. The side to move
// changes every ply, so a branch on it would be missed about every other
// call: the sign comes from the side's number instead (white 0, black 1).
int for_side_to_move(const board_state& board, int v) {
  static_assert(white == 0 && black == 1);
  const int black_moves = board.side_to_move;
  return (v ^ -black_moves) + black_moves;
}

// The rough score of a lazy exit, for the side to move. Clamped like the full
// score: with a high Material weight it could otherwise pass the mate band
// and be stored in the table as a mate.
int lazy_score(const board_state& board, int phase, int op, int eg) {
  return for_side_to_move(board, clamp_score(blend(phase, op, eg)));
}

// Whether a rough score v is so far outside the window that margin cannot
// bring it back. Each test is a difference that turns negative where it
// holds, and the two are joined by their signs, so that the one branch on
// the answer is all a caller pays for (two comparisons the compiler would
// split into two branches). Scores, margins and bounds are a few tens of
// thousands at most: no difference comes near overflowing an int.
bool far_outside(int v, int margin, int alpha, int beta) {
  return ((beta - 1 - (v - margin)) | ((v + margin) - alpha - 1)) < 0;
}

// Every score, lazy or not, is clamped well inside 16 bits.
std::int16_t rough(int score) { return static_cast<std::int16_t>(score); }

constexpr int tempo_opening = 20;  // for the side to move
constexpr int tempo_endgame = 10;
constexpr int lazy_min_entries = 4;  // lazy exits only with this many men in each piece list
constexpr int draw_mul_full = 16;    // sixteenths: a multiplier that keeps the whole score
constexpr int draw_mul_opposite_bishops = 8;

// keep is where the score cache takes what this evaluation reached: given
// whenever explain is false, never read when it is true.
template <bool explain>
int evaluate_impl(const board_state& board, int alpha, int beta, const eval_tables& tables, eval_breakdown* terms,
                  score_cache_entry* keep) {
  // Step 1. The sums the tables keep: material, piece-square, pawn structure.
  const material_entry& material = material_probe(board, tables);
  const pawn_entry& pawns = pawn_probe(board, tables);
  const int phase = material.phase;
  int op = material.opening + board.pst_opening + pawns.pawn_opening;
  int eg = material.endgame + board.pst_endgame + pawns.pawn_endgame;
  if constexpr (explain) {
    *terms = eval_breakdown{};
    terms->material[0] = material.opening;
    terms->material[1] = material.endgame;
    terms->piece_square[0] = board.pst_opening;
    terms->piece_square[1] = board.pst_endgame;
    terms->pawns[0] = pawns.pawn_opening;
    terms->pawns[1] = pawns.pawn_endgame;
    terms->phase = phase;
  }

  // Step 2. The draw rules' multipliers; both zero is a draw at once.
  int draw_mul[2];
  draw_rules(board, material, draw_mul);
  if constexpr (explain) {
    terms->draw_mul[0] = draw_mul[0];
    terms->draw_mul[1] = draw_mul[1];
  }
  if ((draw_mul[white] | draw_mul[black]) == 0) {
    if constexpr (explain) terms->exit_step = 2;
    if constexpr (!explain) *keep = score_cache_entry{board.hash_key, 0, 0, 0, score_stage_full, false};
    return 0;
  }

  // Step 3. Tempo and the fixed piece patterns.
  const int tempo_op = board.side_to_move == white ? tempo_opening : -tempo_opening;
  const int tempo_eg = board.side_to_move == white ? tempo_endgame : -tempo_endgame;
  op += tempo_op;
  eg += tempo_eg;
  int pattern_op = 0, pattern_eg = 0;
  patterns(board, pattern_op, pattern_eg);
  op += pattern_op;
  eg += pattern_eg;
  if constexpr (explain) {
    terms->tempo[0] = tempo_op;
    terms->tempo[1] = tempo_eg;
    terms->patterns[0] = pattern_op;
    terms->patterns[1] = pattern_eg;
  }

  // Step 4. First lazy exit: the rough score far outside the window.
  const bool lazy_allowed =
      lazy_eval & (board.piece_count[white] >= lazy_min_entries) & (board.piece_count[black] >= lazy_min_entries);
  int rough_first = 0;
  if (lazy_allowed) {
    rough_first = lazy_score(board, phase, op, eg);
    if (far_outside(rough_first, lazy_margin, alpha, beta)) {
      if constexpr (explain) terms->exit_step = 5;
      if constexpr (!explain)
        *keep = score_cache_entry{board.hash_key, rough(rough_first), 0, 0, score_stage_first, true};
      return rough_first;
    }
  }

  // Step 5. King safety and passed pawns, each under its weight.
  int ks[2] = {0, 0};
  if (material.side_flags[white] & king_safety_on) ks[white] = king_safety<white>(board, pawns);
  if (material.side_flags[black] & king_safety_on) ks[black] = king_safety<black>(board, pawns);
  const int king_op = (king_weight * (ks[white] - ks[black])) / 256;
  op += king_op;

  int pop[2] = {0, 0}, peg[2] = {0, 0};
  for (int x = white; x <= black; ++x)
    if (pawns.passer_files[x]) passed_pawns(board, pawns, x, pop[x], peg[x]);
  const int passer_op = (passer_weight * (pop[white] - pop[black])) / 256;
  const int passer_eg = (passer_weight * (peg[white] - peg[black])) / 256;
  op += passer_op;
  eg += passer_eg;
  if constexpr (explain) {
    terms->king_safety[0] = king_op;
    terms->passed_pawns[0] = passer_op;
    terms->passed_pawns[1] = passer_eg;
  }

  // Step 6. Second lazy exit, with the smaller margin.
  int rough_second = 0;
  if (lazy_allowed) {
    rough_second = lazy_score(board, phase, op, eg);
    if (far_outside(rough_second, lazy_mobility_margin, alpha, beta)) {
      if constexpr (explain) terms->exit_step = 8;
      if constexpr (!explain)
        *keep = score_cache_entry{board.hash_key, rough(rough_first), rough(rough_second), 0, score_stage_second, true};
      return rough_second;
    }
  }

  // Step 7. Piece activity under its weight.
  int aop[2] = {0, 0}, aeg[2] = {0, 0};
  piece_activity<white>(board, material, pawns, aop[white], aeg[white]);
  piece_activity<black>(board, material, pawns, aop[black], aeg[black]);
  const int piece_op = (piece_weight * (aop[white] - aop[black])) / 256;
  const int piece_eg = (piece_weight * (aeg[white] - aeg[black])) / 256;
  op += piece_op;
  eg += piece_eg;
  if constexpr (explain) {
    terms->pieces[0] = piece_op;
    terms->pieces[1] = piece_eg;
  }

  // Step 8. The blend by game phase, scaled by the winning side's
  // multiplier (halved for opposite single bishops), clamped, and seen from
  // the side to move.
  int score = blend(phase, op, eg);
  if ((material.flags & single_bishops) &&
      sq_colour(board.piece_list[white][1]) != sq_colour(board.piece_list[black][1])) {
    if (draw_mul[white] == draw_mul_full) draw_mul[white] = draw_mul_opposite_bishops;
    if (draw_mul[black] == draw_mul_full) draw_mul[black] = draw_mul_opposite_bishops;
  }
  // The winning side's multiplier; a zero score stays zero under either.
  // Read by index: which side a score favours is a coin toss for a branch.
  score = (score * draw_mul[static_cast<int>(score <= 0)]) / draw_mul_full;
  score = for_side_to_move(board, clamp_score(score));
  if constexpr (explain) {
    terms->draw_mul[0] = draw_mul[0];
    terms->draw_mul[1] = draw_mul[1];
  }
  if constexpr (!explain)
    *keep = score_cache_entry{board.hash_key, rough(rough_first), rough(rough_second),
                              rough(score),   score_stage_full,   lazy_allowed};
  return score;
}

}  // namespace

void eval_setup(const eval_weights_record& weights) {
  piece_weight = percent_to_weight(weights.piece_activity);
  king_weight = percent_to_weight(weights.king_safety);
  passer_weight = percent_to_weight(weights.passed_pawns);
  lazy_eval = weights.lazy_eval;
  lazy_margin = weights.lazy_margin;
  lazy_mobility_margin = weights.lazy_mobility_margin;
}

void eval_apply_weights(const eval_weights_record& weights) {
  pawn_setup(weights);
  material_setup(weights);
  build_sq_bonus(weights);
  eval_setup(weights);
}

int evaluate(const board_state& board, int alpha, int beta, const eval_tables& tables) {
  // A kept score answers where the steps its evaluation reached decide this
  // window: a lazy exit the rough score allows, or the full score.
  score_cache_entry& kept = score_cache_slot(tables.scores, board.hash_key);
  if (kept.key == board.hash_key) {
    if (kept.lazy) {
      if (far_outside(kept.rough_first, lazy_margin, alpha, beta)) return kept.rough_first;
      if (kept.stage >= score_stage_second && far_outside(kept.rough_second, lazy_mobility_margin, alpha, beta))
        return kept.rough_second;
    }
    if (kept.stage == score_stage_full) return kept.full;
  }
  return evaluate_impl<false>(board, alpha, beta, tables, nullptr, &kept);
}

int evaluate_explained(const board_state& board, int alpha, int beta, const eval_tables& tables,
                       eval_breakdown& terms) {
  const int score = evaluate_impl<true>(board, alpha, beta, tables, &terms, nullptr);
  terms.score = score;
  return score;
}
