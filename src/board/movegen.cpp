#include "board/movegen.h"

#include <array>
#include <bit>
#include <type_traits>

#include "board/move_text.h"
#include "board/occupancy.h"
#include "board/slider_sets.h"

namespace {
// Lines by their place in line_steps.
constexpr int line_right = 0, line_up_left = 1, line_up = 2, line_up_right = 3;
constexpr int line_left = 4, line_down_right = 5, line_down = 6, line_down_left = 7;
// The lines as types, for generic code that passes a piece's lines in its
// step-list order.
using ray_dl = std::integral_constant<int, line_down_left>;
using ray_d = std::integral_constant<int, line_down>;
using ray_dr = std::integral_constant<int, line_down_right>;
using ray_l = std::integral_constant<int, line_left>;
using ray_r = std::integral_constant<int, line_right>;
using ray_ul = std::integral_constant<int, line_up_left>;
using ray_u = std::integral_constant<int, line_up>;
using ray_ur = std::integral_constant<int, line_up_right>;

// Moves from from64 to each square of to_set, which lies on line, in the
// order a walk along line from from64 meets them.
template <int line>
inline void add_along(move_list& list, int& n, int from64, square_set to_set) {
  for (; to_set != 0;) {
    int to64;
    if constexpr (line < 4) {
      to64 = std::countr_zero(to_set);
    } else {
      to64 = 63 - std::countl_zero(to_set);
    }
    to_set ^= square_set{1} << to64;
    list.moves[n] = static_cast<move16>(from64 << 6 | to64);
    list.scores[n] = 0;
    ++n;
  }
}

// By line and bit index, how many squares lie beyond the square, with
// -1 at index 64 (where a scan for no man at all ends).
inline constexpr std::array<std::array<int, 65>, 8> line_length = [] {
  std::array<std::array<int, 65>, 8> t{};
  for (int line = 0; line < 8; ++line) {
    for (int i = 0; i < 64; ++i)
      for (square_set rest = line_beyond[line][i]; rest != 0; rest &= rest - 1) ++t[line][i];
    t[line][64] = -1;
  }
  return t;
}();

// By line, the bit-index steps of the squares beyond a square, nearest
// first, as far as the longest line goes (and one more, to fill a vector).
constexpr int line_squares_written = 8;
inline constexpr std::array<std::array<std::int16_t, line_squares_written>, 8> line_offsets = [] {
  constexpr int index_step[8] = {1, 7, 8, 9, -1, -7, -8, -9};
  std::array<std::array<std::int16_t, line_squares_written>, 8> t{};
  for (int line = 0; line < 8; ++line)
    for (int k = 0; k < line_squares_written; ++k) t[line][k] = static_cast<std::int16_t>((k + 1) * index_step[line]);
  return t;
}();

// How many empty squares lie along line from from64 before the first of
// men (the men of that line) or the edge.
template <int line>
inline int empties_before(int from64, square_set men) {
  if constexpr (line < 4) {
    return line_length[line][from64] - line_length[line][std::countr_zero(men)] - 1;
  } else {
    const int first = 63 - std::countl_zero(men | 1);
    return line_length[line][from64] - ((line_length[line][first] + 1) & -static_cast<int>(men != 0));
  }
}

// Moves from from64 to every empty square along line up to the first man
// or the edge, nearest first. It writes line_squares_written moves whatever
// their number and keeps as many as there are, so where the line ends
// decides no branch: the list needs that much room past its moves. Each
// move is given score. Returns the list's new count: the count goes in and
// out by value, so that a call the compiler leaves out of line (a rare
// path) takes no address of the caller's count, which would keep that count
// in memory for all the caller's other moves.
template <int line>
inline int add_line_quiets(move_list& list, int n, int from64, square_set occupied, int score = 0) {
  const int count = empties_before<line>(from64, line_beyond[line][from64] & occupied);
  const int base = from64 << 6 | from64;
  for (int k = 0; k < line_squares_written; ++k) {
    list.moves[n + k] = static_cast<move16>(base + line_offsets[line][k]);
    list.scores[n + k] = static_cast<std::int16_t>(score);
  }
  return n + count;
}

// By colour, the rank from which a pawn promotes.
constexpr square_set seventh_rank_set[2] = {square_set{0xFF} << 48, square_set{0xFF} << 8};

// By colour, the rank a pawn's double step crosses and the last rank.
constexpr square_set third_rank_set[2] = {square_set{0xFF} << 16, square_set{0xFF} << 40};
constexpr square_set last_rank_set[2] = {square_set{0xFF} << 56, square_set{0xFF}};

// Where pawns of colour standing on the squares of pawns step to.
inline square_set pawn_push_set(square_set pawns, int colour) { return colour == white ? pawns << 8 : pawns >> 8; }
// The squares from which a pawn of colour would take on one of targets.
inline square_set pawn_takers(square_set targets, int colour) {
  if (colour == white) return ((targets >> 7) & ~file_a_set) | ((targets >> 9) & ~file_h_set);
  return ((targets << 9) & ~file_a_set) | ((targets << 7) & ~file_h_set);
}

// Whether a castling of the side to move may check the enemy king on o. A
// classic castling checks only with its rook, along the rook's new file or
// the back rank, or with its king beside o: the squares it empties lie on
// the board's edge, so it opens no line but the rank. Chess960 castlings
// are always tried.
inline bool castling_may_check(const board_state& b, int o) {
  const int me = b.side_to_move;
  if ((b.castle_rights & castle_rights_of[me]) == 0) return false;
  if (!b.castle_classic) return true;
  const int short_right = me == white ? 0 : 2;
  const int file = sq_file(o);
  return sq_rank(o) == sq_rank(castle_rook_to[short_right]) || file == sq_file(castle_rook_to[short_right]) ||
         file == sq_file(castle_rook_to[short_right + 1]) || king_dist(o, castle_king_to[short_right]) == 1 ||
         king_dist(o, castle_king_to[short_right + 1]) == 1;
}

inline void add(move_list& list, int mv) {
  list.moves[list.count] = static_cast<move16>(mv);
  list.scores[list.count] = 0;
  ++list.count;
}

// The generators keep the count in a local: stores into the 16-bit move and
// score arrays cannot alias it or the board, so nothing is reloaded.
inline void add(move_list& list, int& n, int mv) {
  list.moves[n] = static_cast<move16>(mv);
  list.scores[n] = 0;
  ++n;
}

inline void add_scored(move_list& list, int& n, int mv, int score) {
  list.moves[n] = static_cast<move16>(mv);
  list.scores[n] = static_cast<std::int16_t>(score);
  ++n;
}

// A pawn capture, all four promotions when it reaches the last rank; the
// list's new count, by value as in add_line_quiets.
inline int add_pawn_capture(move_list& list, int n, int from, int to, int score) {
  if (last_rank_sq[to]) {
    add_scored(list, n, mv_make_kind(from, to, promote_queen), score);
    add_scored(list, n, mv_make_kind(from, to, promote_knight), score);
    add_scored(list, n, mv_make_kind(from, to, promote_rook), score);
    add_scored(list, n, mv_make_kind(from, to, promote_bishop), score);
  } else {
    add_scored(list, n, mv_make(from, to), score);
  }
  return n;
}

inline void add_promotions(move_list& list, int& n, int from, int to) {
  add(list, n, mv_make_kind(from, to, promote_queen));
  add(list, n, mv_make_kind(from, to, promote_knight));
  add(list, n, mv_make_kind(from, to, promote_rook));
  add(list, n, mv_make_kind(from, to, promote_bishop));
}

inline void add_pawn_move(move_list& list, int& n, int from, int to) {
  if (last_rank_sq[to])
    add_promotions(list, n, from, to);
  else
    add(list, n, mv_make(from, to));
}

inline void add_promotions(move_list& list, int from, int to) {
  add(list, mv_make_kind(from, to, promote_queen));
  add(list, mv_make_kind(from, to, promote_knight));
  add(list, mv_make_kind(from, to, promote_rook));
  add(list, mv_make_kind(from, to, promote_bishop));
}

inline void add_pawn_move(move_list& list, int from, int to) {
  if (last_rank_sq[to])
    add_promotions(list, from, to);
  else
    add(list, mv_make(from, to));
}

// Pawn-relative ranks: 5 is the second rank, 7 the fourth, 10 the seventh.
constexpr int second_rank = 5;
constexpr int fourth_rank = 7;
constexpr int seventh_rank = 10;

inline bool own_pawn_free(const board_state& b, int sq, int me, bool legal) {
  return b.occupant[sq] == pawn_code[me] && !(legal && pinned_to_king(b, sq, me));
}

// Pawn moves onto an empty interposition square b.
template <bool stop>
bool pawn_blocks(const board_state& b, move_list& list, int sq) {
  const int me = b.side_to_move;
  const int inc = pawn_step[me];
  if (b.occupant[sq - inc] == pawn_code[me]) {
    if (pinned_to_king(b, sq - inc, me)) return false;
    if constexpr (stop) return true;
    add_pawn_move(list, sq - inc, sq);
    return false;
  }
  if (b.occupant[sq - inc] == 0 && rel_rank(sq, me) == fourth_rank && own_pawn_free(b, sq - 2 * inc, me, true)) {
    if constexpr (stop) return true;
    add(list, mv_make(sq - 2 * inc, sq));
  }
  return false;
}

// An en-passant capture that lands on an interposition square: only
// possible in a set-up position, but then a legal way out of check.
template <bool stop>
bool en_passant_blocks(const board_state& b, move_list& list, int sq) {
  if (sq != b.ep_target || sq == 0) return false;
  const int me = b.side_to_move;
  const int inc = pawn_step[me];
  for (int from : {sq - inc + 1, sq - inc - 1}) {
    if (b.occupant[from] != pawn_code[me] || !en_passant_safe(b, from)) continue;
    if constexpr (stop) return true;
    add(list, mv_make_kind(from, sq, move_en_passant));
  }
  return false;
}

// A side's pieces other than the king by how they move, with all its men:
// what the evasion generators ask of the board.
struct piece_sets {
  square_set knights;
  square_set diagonal;  // bishops and queens
  square_set straight;  // rooks and queens
  square_set own;       // every man of the side, king and pawns included
};

// The sets of colour's men, from the kinds' sets.
inline piece_sets piece_sets_of(const board_state& b, int colour) {
  const std::uint64_t* kinds = b.men_of_kind;
  const square_set queens = kinds[kind_white_queen + colour];
  return {kinds[kind_white_knight + colour], kinds[kind_white_bishop + colour] | queens,
          kinds[kind_white_rook + colour] | queens, b.men_of[colour]};
}

// The pieces of sets (the king aside) that could move to the square with
// bit index to64 now: each line's nearest man, if it moves along that line,
// and the knights a knight's move away.
inline square_set pieces_reaching(const piece_sets& sets, square_set occupied, int to64) {
  square_set found = knight_targets[to64] & sets.knights;
  // A line's reach is asked only where a piece that moves along it stands on
  // one of its lines on an empty board.
  if (diagonal_rays[to64] & sets.diagonal) found |= diagonal_reach_set(to64, occupied) & sets.diagonal;
  if (straight_rays[to64] & sets.straight) found |= straight_reach_set(to64, occupied) & sets.straight;
  return found;
}

// Moves of the side to move's pieces (not the king) onto to, in piece-list
// order; with legal set, pinned pieces are skipped. With stop, only whether
// there is one.
template <bool stop>
bool pieces_onto(const board_state& b, move_list& list, const piece_sets& sets, int to, bool legal) {
  const int me = b.side_to_move;
  const int to64 = sq_index(to);
  const square_set found = pieces_reaching(sets, b.occupied, to64);
  if (found == 0) return false;
  auto one = [&](int from) {
    if (legal && pinned_to_king(b, from, me)) return false;
    if constexpr (stop) return true;
    add(list, mv_make(from, to));
    return false;
  };
  // One piece needs no search for its place in the list.
  if ((found & (found - 1)) == 0) return one(sq_of_index(std::countr_zero(found)));
  for (const int* p = &b.piece_list[me][1]; *p != 0; ++p)
    if ((found & sq_set[*p]) && one(*p)) return true;
  return false;
}

// The squares the knights of a set attack.
inline square_set knight_attacks(square_set knights) {
  constexpr square_set not_a = ~file_a_set, not_h = ~file_h_set;
  constexpr square_set not_ab = ~(file_a_set | file_a_set << 1), not_gh = ~(file_h_set | file_h_set >> 1);
  const square_set one = ((knights << 1) & not_a) | ((knights >> 1) & not_h);
  const square_set two = ((knights << 2) & not_ab) | ((knights >> 2) & not_gh);
  return one << 16 | one >> 16 | two << 8 | two >> 8;
}

// King steps out of check, in step order: onto squares no man of its own
// holds, but not the away step along a checking line. Every square the
// enemy attacks is found at once: the knights, pawns and king from their
// kinds' sets, each slider from its reach.
template <bool stop>
bool king_evasions(const board_state& b, move_list& list, const attack_info& info, const piece_sets& sets) {
  const int me = b.side_to_move;
  const int opp = me ^ 1;
  const int k = b.piece_list[me][0];
  const int k64 = sq_index(k);
  const square_set away = sq_set[k - info.checker_step[0]] | sq_set[k - info.checker_step[1]];
  square_set to_set = king_targets[k64] & ~sets.own & ~away;
  if (to_set == 0) return false;
  const piece_sets enemy = piece_sets_of(b, opp);
  const square_set occupied = b.occupied;
  const square_set enemy_pawns = b.men_of_kind[kind_white_pawn + opp];
  square_set attacked = knight_attacks(enemy.knights) | pawn_takes_left(enemy_pawns, opp) |
                        pawn_takes_right(enemy_pawns, opp) | king_targets[sq_index(b.piece_list[opp][0])];
  // A slider whose lines on an empty board miss every step attacks none.
  for (square_set s = enemy.straight; s != 0; s &= s - 1) {
    const int i = std::countr_zero(s);
    if (straight_rays[i] & to_set) attacked |= straight_reach_set(i, occupied);
  }
  for (square_set s = enemy.diagonal; s != 0; s &= s - 1) {
    const int i = std::countr_zero(s);
    if (diagonal_rays[i] & to_set) attacked |= diagonal_reach_set(i, occupied);
  }
  // Only the moves are written: every caller of the evasions scores them
  // afresh, and a loop storing a constant score is turned into a count of
  // the set and a block fill, both slow for a few moves.
  to_set &= ~attacked;
  if constexpr (stop) return to_set != 0;
  int n = list.count;
  for (; to_set != 0; to_set &= to_set - 1) list.moves[n++] = static_cast<move16>(k64 << 6 | std::countr_zero(to_set));
  list.count = n;
  return false;
}

// The legal moves of a side in check (list_evasions), or with stop only
// whether there is one (has_evasion): king steps, then captures of a lone
// checker by pawns and by pieces, then, against a slider, interpositions
// from the king outwards.
template <bool stop>
bool evasions(const board_state& b, move_list& list, const attack_info& info) {
  const piece_sets sets = piece_sets_of(b, b.side_to_move);
  if (king_evasions<stop>(b, list, info, sets)) return true;
  if (info.checker_count >= 2) return false;
  const int c = info.checker_sq[0];
  if (pawn_takes_on(b, list, c, true, stop)) return true;
  if (pieces_onto<stop>(b, list, sets, c, true)) return true;
  const int step = info.checker_step[0];
  if (step == 0) return false;
  const int k = b.piece_list[b.side_to_move][0];
  for (int sq = k + step; sq != c; sq += step) {
    if (pawn_blocks<stop>(b, list, sq)) return true;
    if (en_passant_blocks<stop>(b, list, sq)) return true;
    if (pieces_onto<stop>(b, list, sets, sq, true)) return true;
  }
  return false;
}

// Chess960 castling: short first, then long, each by the squares fixed at
// set-up. Kept apart so that the classic case stays as small as it was.
[[gnu::noinline]] void list_castlings_960(const board_state& b, move_list& list) {
  const int me = b.side_to_move;
  const int opp = me ^ 1;
  const int* occ = b.occupant;
  for (int side = 0; side < 2; ++side) {
    const int right = 2 * me + side;
    if (!(b.castle_rights & (1 << right))) continue;
    const castle_path& path = b.castle_paths[right];
    bool open = true;
    for (const std::uint8_t* s = path.empty; *s != 0 && open; ++s) open = occ[*s] == 0;
    for (const std::uint8_t* s = path.safe; *s != 0 && open; ++s)
      open = path.lifted == 0 ? !sq_attacked_by(b, *s, opp) : !sq_attacked_lifted(b, *s, opp, path.lifted);
    if (open) add(list, mv_make_kind(path.king_from, path.king_to, move_castle));
  }
}
// A slider's moves in the staged lists come from the line's men
// (line_beyond & occupied): the nearest man ends the line, the empty
// squares before him are counted from the line lengths and written
// branch-free, nearest first, and the nearest man is taken when he is an
// enemy. The full list (perft's, the root's) and count_legal walk the
// mailbox instead: measured, the walk is faster there, where every line of
// every man is listed or counted.

// One slider's pseudo-legal moves along line: its empty squares nearest
// first, then the man that ends it when he is an enemy (written always,
// counted only then).
template <int line>
inline void add_line_moves(move_list& list, int& n, int from64, square_set occupied, square_set enemy) {
  n = add_line_quiets<line>(list, n, from64, occupied);
  const square_set victim = nearest_man<line>(line_beyond[line][from64] & occupied) & enemy;
  list.moves[n] = static_cast<move16>(from64 << 6 | std::countr_zero(victim));
  list.scores[n] = 0;
  n += victim != 0;
}

// Calls f with the lines of a slider of kind (attack_kind: 1 bishop, 2
// rook, 3 queen) as types, in its step-list order.
template <typename F>
inline void with_lines_of(int kind, F f) {
  if (kind == 3)
    f(ray_dl{}, ray_d{}, ray_dr{}, ray_l{}, ray_r{}, ray_ul{}, ray_u{}, ray_ur{});
  else if (kind == 2)
    f(ray_d{}, ray_l{}, ray_r{}, ray_u{});
  else
    f(ray_dl{}, ray_dr{}, ray_ul{}, ray_ur{});
}

// A slider's captures of victims (at most one on each line), by line in
// the order of lines, each scored capture_rank with the mover's part of it
// given; the list's new count. One move per line writes always and counts
// only where that line has its victim. The count goes by value, as in
// add_line_quiets.
template <int... lines>
inline int add_line_victims(move_list& list, int n, const int* occ, int from64, int mover_part, square_set victims) {
  auto take_on = [&](square_set victim) {
    const int to64 = std::countr_zero(victim);
    add_scored(list, n, from64 << 6 | to64, 6 * list_rank[occ[sq_of_index(to64)]] + mover_part);
    n -= victim == 0;
  };
  (take_on(victims & line_beyond[lines][from64]), ...);
  return n;
}

// One slider's pseudo-legal moves, line by line in step-list order.
inline void add_slider_moves(const board_state& b, move_list& list, int& n, int from) {
  const int from64 = sq_index(from);
  const square_set enemy = b.men_of[b.side_to_move ^ 1];
  with_lines_of(attack_kind[b.occupant[from]], [&](auto... line) {
    (add_line_moves<decltype(line)::value>(list, n, from64, b.occupied, enemy), ...);
  });
}

// A king's or knight's pseudo-legal moves, in step-list order.
inline void add_step_moves(const int* occ, move_list& list, int& n, int from, int opp_flag) {
  for (const int* inc = step_list[occ[from]]; *inc != 0; ++inc) {
    const int target = occ[from + *inc];
    if (target == 0 || (target & opp_flag)) add(list, n, mv_make(from, from + *inc));
  }
}

// One piece's pseudo-legal moves (king included), in step-list order. Only
// the full list (perft's, the root's) comes here, and there a slider's lines
// are walked on the mailbox: perft measured 4 % faster than with the set
// steps, as the walks are short and their exits well predicted.
inline void add_piece_moves(const board_state& b, move_list& list, int& n, int from, int opp_flag) {
  const int* occ = b.occupant;
  if (!code_is_slider(occ[from])) {
    add_step_moves(occ, list, n, from, opp_flag);
    return;
  }
  for (const int* inc = step_list[occ[from]]; *inc != 0; ++inc) {
    int to = from + *inc;
    for (; occ[to] == 0; to += *inc) add(list, n, mv_make(from, to));
    if (occ[to] & opp_flag) add(list, n, mv_make(from, to));
  }
}

// One pawn's pseudo-legal moves but en passant: captures, then pushes.
inline void add_pawn_moves(const int* occ, move_list& list, int& n, int from, int me, int opp_flag) {
  const int step = pawn_step[me];
  if (occ[from + step - 1] & opp_flag) add_pawn_move(list, n, from, from + step - 1);
  if (occ[from + step + 1] & opp_flag) add_pawn_move(list, n, from, from + step + 1);
  if (occ[from + step] == 0) {
    add_pawn_move(list, n, from, from + step);
    if (rel_rank(from, me) == second_rank && occ[from + 2 * step] == 0) add(list, n, mv_make(from, from + 2 * step));
  }
}

// Own men that alone stand between their king and an enemy slider on the
// line, with the step from the king towards them.
struct pin_set {
  int count;
  int square[8];
  int inc[8];
  square_set pinned;  // the squares of square[]
};

void find_pins(const board_state& b, pin_set& pins) {
  const int me = b.side_to_move;
  const int k = b.piece_list[me][0];
  const int* occ = b.occupant;
  pins.count = 0;
  pins.pinned = 0;
  // From each enemy slider that moves along a line through the king: the
  // only man between them must be ours.
  for (const int* p = &b.piece_list[me ^ 1][1]; *p != 0; ++p) {
    const int x = *p;
    const int code = occ[x];
    const int d = x - k + delta_offset;
    if (!code_is_slider(code) || !(delta_attackers[d] & code)) continue;
    const square_set between = squares_between(k, x, line_of_delta[d]) & b.occupied;
    if (between == 0 || (between & (between - 1)) != 0 || (between & b.men_of[me]) == 0) continue;
    pins.square[pins.count] = sq_of_index(std::countr_zero(between));
    pins.inc[pins.count++] = delta_line_step[d];
    pins.pinned |= between;
  }
}

inline bool is_pinned(const pin_set& pins, int sq) { return (pins.pinned & sq_set[sq]) != 0; }

// Whether a pseudo-legal move of a side not in check is legal, the pins
// found: only king moves, en passant and moves of pinned men need a test,
// and it gives the same answers as keeps_king_safe.
inline bool legal_given_pins(board_state& b, int mv, int k, const pin_set& pins) {
  const int from = mv_from(mv);
  if (from == k) return !sq_attacked_by(b, mv_to(mv), b.side_to_move ^ 1);
  if (mv_is_en_passant(mv)) return keeps_king_safe(b, mv);
  bool legal = true;
  for (int p = 0; p < pins.count; ++p)
    if (pins.square[p] == from) legal = delta_line_step[k - mv_to(mv) + delta_offset] == -pins.inc[p];
  return legal;
}
}  // namespace

void list_captures(const board_state& b, move_list& list) {
  int n = list.count;
  const int me = b.side_to_move;
  const int opp_flag = (me ^ 1) + 1;
  const int* occ = b.occupant;
  const square_set occupied = b.occupied;
  const square_set enemy = b.men_of[me ^ 1];
  // capture_rank with the mover's part (5 - his list rank) given: it is one
  // constant for each kind's stretch.
  auto score_of = [&](int to64, int mover_part) { return 6 * list_rank[occ[sq_of_index(to64)]] + mover_part; };
  // The victims of a set in increasing bit order.
  auto take_each = [&](int from64, int mover_part, square_set victims) {
    for (; victims != 0; victims &= victims - 1) {
      const int to64 = std::countr_zero(victims);
      add_scored(list, n, from64 << 6 | to64, score_of(to64, mover_part));
    }
  };
  // A slider's victims from the set of squares it reaches, one per line at
  // most. More than one are listed by line in step-list order.
  auto take_along = [&](int from64, int mover_part, square_set reach, auto... line) {
    const square_set victims = reach & enemy;
    if (victims == 0) return;
    // One victim needs no line order.
    if ((victims & (victims - 1)) == 0) {
      const int to64 = std::countr_zero(victims);
      add_scored(list, n, from64 << 6 | to64, score_of(to64, mover_part));
      return;
    }
    n = add_line_victims<decltype(line)::value...>(list, n, occ, from64, mover_part, victims);
  };
  // Pieces in list order, one kind's stretch at a time, each stretch's
  // mover part of the score a constant.
  constexpr auto mover_part_of = [](int code) { return 5 - list_rank[code]; };
  const kind_stretches kinds = stretches_of(b, me);
  const int king = b.piece_list[me][0];
  take_each(sq_index(king), mover_part_of(white_king), king_targets[sq_index(king)] & enemy);
  for (const int* p = kinds.queens; p != kinds.rooks; ++p) {
    const int from64 = sq_index(*p);
    take_along(from64, mover_part_of(white_queen),
               straight_reach_set(from64, occupied) | diagonal_reach_set(from64, occupied), ray_dl{}, ray_d{}, ray_dr{},
               ray_l{}, ray_r{}, ray_ul{}, ray_u{}, ray_ur{});
  }
  for (const int* p = kinds.rooks; p != kinds.bishops; ++p) {
    const int from64 = sq_index(*p);
    take_along(from64, mover_part_of(white_rook), straight_reach_set(from64, occupied), ray_d{}, ray_l{}, ray_r{},
               ray_u{});
  }
  for (const int* p = kinds.bishops; p != kinds.knights; ++p) {
    const int from64 = sq_index(*p);
    take_along(from64, mover_part_of(white_bishop), diagonal_reach_set(from64, occupied), ray_dl{}, ray_dr{}, ray_ul{},
               ray_ur{});
  }
  for (const int* p = kinds.knights; p != kinds.end; ++p)
    take_each(sq_index(*p), mover_part_of(white_knight), knight_targets[sq_index(*p)] & enemy);

  // Pawns that take or promote, in list order; one alone needs no search
  // for his place in the list.
  const int step = pawn_step[me];
  const int pawn = pawn_code[me];
  auto pawn_captures = [&](int from) {
    if (rel_rank(from, me) != seventh_rank) {
      take_each(sq_index(from), mover_part_of(white_pawn), pawn_targets[me][sq_index(from)] & enemy);
      return;
    }
    const int left = occ[from + step - 1];
    const int right = occ[from + step + 1];
    if (left & opp_flag) n = add_pawn_capture(list, n, from, from + step - 1, capture_rank(left, pawn));
    if (right & opp_flag) n = add_pawn_capture(list, n, from, from + step + 1, capture_rank(right, pawn));
    if (occ[from + step] == 0) {
      const int to = from + step;
      add_scored(list, n, mv_make_kind(from, to, promote_queen), quiet_promotion_rank(white_queen));
      add_scored(list, n, mv_make_kind(from, to, promote_knight), quiet_promotion_rank(white_knight));
      add_scored(list, n, mv_make_kind(from, to, promote_rook), quiet_promotion_rank(white_rook));
      add_scored(list, n, mv_make_kind(from, to, promote_bishop), quiet_promotion_rank(white_bishop));
    }
  };
  const square_set active = b.men_of_kind[kind_white_pawn + me] & (pawn_takers(enemy, me) | seventh_rank_set[me]);
  if (active != 0 && (active & (active - 1)) == 0) {
    pawn_captures(sq_of_index(std::countr_zero(active)));
  } else if (active != 0) {
    for (const int* p = b.pawn_list[me]; *p != 0; ++p)
      if (active & sq_set[*p]) pawn_captures(*p);
  }
  list.count = n;
}

void list_quiets(const board_state& b, move_list& list) {
  int n = list.count;
  const int me = b.side_to_move;
  const int* occ = b.occupant;
  const square_set occupied = b.occupied;
  auto row_of = [&](int white_kind) { return history_row(white_kind + me); };
  // Every step writes its move and counts it only onto an empty square, so
  // no branch depends on what the board holds; steps in step-list order.
  auto steps_to = [&](int from, const int* steps, int row) {
    for (int i = 0; i < 8; ++i) {
      const int to = from + steps[i];
      list.moves[n] = static_cast<move16>(mv_make(from, to));
      list.scores[n] = static_cast<std::int16_t>(row);
      n += occ[to] == 0;
    }
  };
  auto lines_to = [&](int from, int row, auto... line) {
    ((n = add_line_quiets<decltype(line)::value>(list, n, sq_index(from), occupied, row)), ...);
  };
  const kind_stretches kinds = stretches_of(b, me);
  const int king_row = row_of(kind_white_king);
  steps_to(b.piece_list[me][0], king_steps, king_row);
  const int queen_row = row_of(kind_white_queen);
  for (const int* p = kinds.queens; p != kinds.rooks; ++p)
    lines_to(*p, queen_row, ray_dl{}, ray_d{}, ray_dr{}, ray_l{}, ray_r{}, ray_ul{}, ray_u{}, ray_ur{});
  const int rook_row = row_of(kind_white_rook);
  for (const int* p = kinds.rooks; p != kinds.bishops; ++p) lines_to(*p, rook_row, ray_d{}, ray_l{}, ray_r{}, ray_u{});
  const int bishop_row = row_of(kind_white_bishop);
  for (const int* p = kinds.bishops; p != kinds.knights; ++p)
    lines_to(*p, bishop_row, ray_dl{}, ray_dr{}, ray_ul{}, ray_ur{});
  const int knight_row = row_of(kind_white_knight);
  for (const int* p = kinds.knights; p != kinds.end; ++p) steps_to(*p, knight_steps, knight_row);
  // Pawn pushes, the double step after the single one; a pawn on the
  // seventh rank promotes, which is no quiet move.
  const int step = pawn_step[me];
  const auto pawn_row = static_cast<std::int16_t>(row_of(kind_white_pawn));
  for (const int* p = b.pawn_list[me]; *p != 0; ++p) {
    const int from = *p;
    const int rank = rel_rank(from, me);
    const bool push = rank != seventh_rank && occ[from + step] == 0;
    list.moves[n] = static_cast<move16>(mv_make(from, from + step));
    list.scores[n] = pawn_row;
    n += push;
    list.moves[n] = static_cast<move16>(mv_make(from, from + 2 * step));
    list.scores[n] = pawn_row;
    n += push && rank == second_rank && occ[from + 2 * step] == 0;
  }
  list.count = n;
  // Most positions keep no castling right for the side to move: no call
  // to find no castling.
  if ((b.castle_rights & castle_rights_of[me]) == 0) return;
  list_castlings(b, list);
  for (int i = n; i < list.count; ++i) list.scores[i] = static_cast<std::int16_t>(king_row);
}

void list_all_pseudo(const board_state& b, move_list& list) {
  int n = list.count;
  const int me = b.side_to_move;
  const int opp_flag = (me ^ 1) + 1;
  for (const int* p = b.piece_list[me]; *p != 0; ++p) add_piece_moves(b, list, n, *p, opp_flag);
  for (const int* p = b.pawn_list[me]; *p != 0; ++p) add_pawn_moves(b.occupant, list, n, *p, me, opp_flag);
  list.count = n;
}

void list_en_passant(const board_state& b, move_list& list) {
  const int e = b.ep_target;
  if (e == 0) return;
  const int me = b.side_to_move;
  const int inc = pawn_step[me];
  if (b.occupant[e - inc + 1] == pawn_code[me]) add(list, mv_make_kind(e - inc + 1, e, move_en_passant));
  if (b.occupant[e - inc - 1] == pawn_code[me]) add(list, mv_make_kind(e - inc - 1, e, move_en_passant));
}

void list_castlings(const board_state& b, move_list& list) {
  const int rights = b.castle_rights;
  const int* occ = b.occupant;
  if (b.castle_classic) {
    if (b.side_to_move == white) {
      if ((rights & castle_white_short) && occ[sq_f1] == 0 && occ[sq_g1] == 0 && !sq_attacked_by(b, sq_f1, black))
        add(list, mv_make_kind(sq_e1, sq_g1, move_castle));
      if ((rights & castle_white_long) && occ[sq_d1] == 0 && occ[sq_c1] == 0 && occ[sq_b1] == 0 &&
          !sq_attacked_by(b, sq_d1, black))
        add(list, mv_make_kind(sq_e1, sq_c1, move_castle));
    } else {
      if ((rights & castle_black_short) && occ[sq_f8] == 0 && occ[sq_g8] == 0 && !sq_attacked_by(b, sq_f8, white))
        add(list, mv_make_kind(sq_e8, sq_g8, move_castle));
      if ((rights & castle_black_long) && occ[sq_d8] == 0 && occ[sq_c8] == 0 && occ[sq_b8] == 0 &&
          !sq_attacked_by(b, sq_d8, white))
        add(list, mv_make_kind(sq_e8, sq_c8, move_castle));
    }
    return;
  }
  list_castlings_960(b, list);
}

bool en_passant_safe(const board_state& b, int from) {
  const int me = b.side_to_move;
  const int opp = me ^ 1;
  const int e = b.ep_target;
  const int taken = en_passant_pair(e);
  const int k = b.piece_list[me][0];
  // The board as it would be after the capture: from and taken empty, e full.
  auto at = [&](int sq) { return sq == from || sq == taken ? 0 : sq == e ? pawn_code[me] : b.occupant[sq]; };
  return !sq_attacked_on(b, k, opp, at);
}

bool pawn_takes_on(const board_state& b, move_list& list, int to, bool legal, bool stop) {
  const int me = b.side_to_move;
  const int inc = pawn_step[me];
  for (int from : {to - inc + 1, to - inc - 1}) {
    if (!own_pawn_free(b, from, me, legal)) continue;
    if (stop) return true;
    add_pawn_move(list, from, to);
  }
  const int e = b.ep_target;
  if (e != 0 && to == en_passant_pair(e)) {
    for (int from : {e - inc + 1, e - inc - 1}) {
      if (b.occupant[from] != pawn_code[me]) continue;
      if (legal && (pinned_to_king(b, from, me) || !en_passant_safe(b, from))) continue;
      if (stop) return true;
      add(list, mv_make_kind(from, e, move_en_passant));
    }
  }
  return false;
}

void list_evasions(board_state& b, move_list& list, const attack_info& info) {
  list.count = 0;
  evasions<false>(b, list, info);
}

bool has_evasion(const board_state& b, const attack_info& info) {
  move_list unused;
  unused.count = 0;
  return evasions<true>(b, unused, info);
}

void list_legal(board_state& b, move_list& list) {
  list.count = 0;
  attack_info info;
  find_checkers(b, info);
  if (info.checker_count > 0) {
    list_evasions(b, list, info);
  } else {
    list_all_pseudo(b, list);
    list_en_passant(b, list);
    list_castlings(b, list);
  }
  // The pins are found once; then only king moves, en passant and moves of
  // pinned men need a test.
  pin_set pins;
  find_pins(b, pins);
  const int k = b.piece_list[b.side_to_move][0];
  int kept = 0;
  for (int i = 0; i < list.count; ++i) {
    const int mv = list.moves[i];
    if (!legal_given_pins(b, mv, k, pins)) continue;
    list.moves[kept] = static_cast<move16>(mv);
    list.scores[kept] = 0;
    ++kept;
  }
  list.count = kept;
}

int count_legal(board_state& b) {
  attack_info info;
  find_checkers(b, info);
  if (info.checker_count > 0) {
    move_list list;
    list_legal(b, list);
    return list.count;
  }
  // Unpinned men other than the king: every pseudo-legal move is legal, so
  // they are only counted; the rest are made and tested as list_legal does.
  // A pinned knight has no legal move: no knight's move stays on a line.
  pin_set pins;
  find_pins(b, pins);
  const int me = b.side_to_move;
  const int opp_flag = (me ^ 1) + 1;
  const int k = b.piece_list[me][0];
  const int* occ = b.occupant;
  const square_set occupied = b.occupied;
  const square_set enemy = b.men_of[me ^ 1];
  int n = 0;
  move_list tested;
  int t = 0;
  // Only counted, a slider's lines are walked on the mailbox: they are
  // short in most positions, and there the walk's exits are well predicted
  // and cheaper than the set steps (perft measured 10% slower with them).
  auto count_lines = [&](int from, auto... line) {
    if (is_pinned(pins, from)) {
      add_slider_moves(b, tested, t, from);
      return;
    }
    auto walk = [&](int inc) {
      int to = from + inc;
      for (; occ[to] == 0; to += inc) ++n;
      n += (occ[to] & opp_flag) != 0;
    };
    (walk(line_steps[decltype(line)::value]), ...);
  };
  const kind_stretches kinds = stretches_of(b, me);
  add_step_moves(occ, tested, t, k, opp_flag);
  for (const int* p = kinds.queens; p != kinds.rooks; ++p)
    count_lines(*p, ray_dl{}, ray_d{}, ray_dr{}, ray_l{}, ray_r{}, ray_ul{}, ray_u{}, ray_ur{});
  for (const int* p = kinds.rooks; p != kinds.bishops; ++p) count_lines(*p, ray_d{}, ray_l{}, ray_r{}, ray_u{});
  for (const int* p = kinds.bishops; p != kinds.knights; ++p) count_lines(*p, ray_dl{}, ray_dr{}, ray_ul{}, ray_ur{});
  for (const int* p = kinds.knights; p != kinds.end; ++p)
    if (!is_pinned(pins, *p)) n += set_count(knight_targets[sq_index(*p)] & ~b.men_of[me]);

  // Unpinned pawns all at once: pushes, double steps and captures, four
  // moves for each that reaches the last rank.
  const square_set pawns = b.men_of_kind[kind_white_pawn + me];
  const square_set free_pawns = pawns & ~pins.pinned;
  const square_set empty = ~occupied;
  const square_set last_rank = last_rank_set[me];
  const square_set pushes = pawn_push_set(free_pawns, me) & empty;
  const square_set doubles = pawn_push_set(pushes & third_rank_set[me], me) & empty;
  const square_set takes_left = pawn_takes_left(free_pawns, me) & enemy;
  const square_set takes_right = pawn_takes_right(free_pawns, me) & enemy;
  n += set_count(pushes) + set_count(doubles) + set_count(takes_left) + set_count(takes_right) +
       3 * (set_count(pushes & last_rank) + set_count(takes_left & last_rank) + set_count(takes_right & last_rank));
  for (square_set pinned_pawns = pawns & pins.pinned; pinned_pawns != 0; pinned_pawns &= pinned_pawns - 1)
    add_pawn_moves(occ, tested, t, sq_of_index(std::countr_zero(pinned_pawns)), me, opp_flag);

  tested.count = t;
  list_en_passant(b, tested);
  list_castlings(b, tested);
  for (int i = 0; i < tested.count; ++i)
    if (legal_given_pins(b, tested.moves[i], k, pins)) ++n;
  return n;
}

void list_quiet_checks(board_state& b, move_list& list) {
  const int me = b.side_to_move;
  const int own_flag = me + 1;
  const int* occ = b.occupant;
  const int o = b.piece_list[me ^ 1][0];
  const int o64 = sq_index(o);
  const int inc = pawn_step[me];
  const square_set occupied = b.occupied;

  // Own men that alone stand between one of our sliders and the enemy king.
  // Only the sliders on a line of the king's that they move along can have
  // one; they are taken in list order.
  int blockers[16];
  int blocker_count = 0;
  square_set blocker_set = 0;
  const piece_sets own = piece_sets_of(b, me);
  const square_set aligned = (diagonal_rays[o64] & own.diagonal) | (straight_rays[o64] & own.straight);
  const kind_stretches kinds = stretches_of(b, me);
  for (const int* p = kinds.queens; aligned != 0 && p != kinds.knights; ++p) {
    const int from = *p;
    if ((aligned & sq_set[from]) == 0) continue;
    const square_set between = squares_between(from, o, line_of_delta[o - from + delta_offset]) & occupied;
    if (between == 0 || (between & (between - 1)) != 0) continue;
    const int s = sq_of_index(std::countr_zero(between));
    if (!(occ[s] & own_flag)) continue;
    blockers[blocker_count++] = s;
    blocker_set |= between;
  }

  for (int i = 0; i < blocker_count; ++i) {
    const int from = blockers[i];
    const int piece = occ[from];
    const int line = delta_line_step[from - o + delta_offset];
    if (code_is_pawn(piece)) {
      const int rank = rel_rank(from, me);
      if (rank == seventh_rank || occ[from + inc] != 0) continue;
      if (delta_line_step[from + inc - o + delta_offset] == line) continue;
      add(list, mv_make(from, from + inc));
      if (rank == second_rank && occ[from + 2 * inc] == 0) add(list, mv_make(from, from + 2 * inc));
    } else if (code_is_slider(piece)) {
      int n = list.count;
      with_lines_of(attack_kind[piece], [&](auto... line) {
        ((n = add_line_quiets<decltype(line)::value>(list, n, sq_index(from), occupied)), ...);
      });
      list.count = n;
    } else {
      for (const int* d = step_list[piece]; *d != 0; ++d) {
        const int to = from + *d;
        if (occ[to] == 0 && delta_line_step[to - o + delta_offset] != line) add(list, mv_make(from, to));
      }
    }
  }

  // Direct checks: the empty squares from which a diagonal or straight
  // slider, or a knight, would attack the king (those a slider on the
  // king's square reaches, its first men aside), met along each line of
  // each piece in walk order.
  const square_set diagonal_checks = diagonal_reach_set(o64, occupied) & ~occupied;
  const square_set straight_checks = straight_reach_set(o64, occupied) & ~occupied;
  const square_set knight_checks = knight_targets[o64] & ~occupied;
  int n = list.count;
  // A piece's check squares are those of its reach (reach_of, asked only
  // for a piece whose lines on an empty board, rays, meet one), listed
  // line by line.
  auto checks_along = [&](int from64, square_set checks, square_set rays, auto reach_of, auto... line) {
    // Most pieces, far from the enemy king, miss every check square.
    if ((rays & checks) == 0) return;
    const square_set hits = reach_of(from64) & checks;
    if (hits == 0) return;
    (add_along<decltype(line)::value>(list, n, from64, hits & line_beyond[line][from64]), ...);
  };
  auto queen_reach = [&](int i) { return diagonal_reach_set(i, occupied) | straight_reach_set(i, occupied); };
  auto rook_reach = [&](int i) { return straight_reach_set(i, occupied); };
  auto bishop_reach = [&](int i) { return diagonal_reach_set(i, occupied); };
  // Pieces by kind stretches; a discovering man checks from no square here
  // (his checks are above), so his check squares are masked away.
  auto not_blocker = [&](int from) { return square_set{0} - ((blocker_set & sq_set[from]) == 0); };
  for (const int* p = kinds.queens; p != kinds.rooks; ++p) {
    const int from64 = sq_index(*p);
    checks_along(from64, (diagonal_checks | straight_checks) & not_blocker(*p),
                 diagonal_rays[from64] | straight_rays[from64], queen_reach, ray_dl{}, ray_d{}, ray_dr{}, ray_l{},
                 ray_r{}, ray_ul{}, ray_u{}, ray_ur{});
  }
  for (const int* p = kinds.rooks; p != kinds.bishops; ++p) {
    const int from64 = sq_index(*p);
    checks_along(from64, straight_checks & not_blocker(*p), straight_rays[from64], rook_reach, ray_d{}, ray_l{},
                 ray_r{}, ray_u{});
  }
  for (const int* p = kinds.bishops; p != kinds.knights; ++p) {
    const int from64 = sq_index(*p);
    checks_along(from64, diagonal_checks & not_blocker(*p), diagonal_rays[from64], bishop_reach, ray_dl{}, ray_dr{},
                 ray_ul{}, ray_ur{});
  }
  for (const int* p = kinds.knights; p != kinds.end; ++p)
    add_along<line_up>(list, n, sq_index(*p), knight_targets[sq_index(*p)] & knight_checks & not_blocker(*p));
  list.count = n;

  for (int target : {o - inc + 1, o - inc - 1}) {
    if (occ[target] != 0) continue;
    if (occ[target - inc] == pawn_code[me]) {
      add(list, mv_make(target - inc, target));
    } else if (occ[target - inc] == 0 && occ[target - 2 * inc] == pawn_code[me] &&
               rel_rank(target - 2 * inc, me) == second_rank) {
      add(list, mv_make(target - 2 * inc, target));
    }
  }

  if (!castling_may_check(b, o)) return;
  move_list castles;
  castles.count = 0;
  list_castlings(b, castles);
  for (int i = 0; i < castles.count; ++i)
    if (gives_check(b, castles.moves[i])) add(list, castles.moves[i]);
}
