#include "board/make_move.h"

#include <cassert>
#include <cstring>

#include "board/keys.h"
#include "board/occupancy.h"
#include "board/sq_bonus.h"
#include "board/types.h"

namespace {
// The list shifts below move a list's men in one run of list_first_run,
// then in runs of list_run, far enough past the end to carry its
// terminator along. The first run covers every list of a usual position
// (eight pawns, or a king and seven pieces), so that whether the shift goes
// on depends on a rare promotion's extra pieces and not on where the man
// stood, which no predictor knows. Entries past a list's terminator are all
// zero: the extra moves write zeros over zeros, and index the empty code 0,
// whose list_index entry they set back afterwards. A list has room for the
// overrun: at most 8 pawns in 16 entries, 16 pieces in 32.
constexpr int list_first_run = 8;
constexpr int list_run = 4;

// Closes the gap at index gap by moving every later entry one place down.
inline void close_list_gap(board_state& b, int* list, int gap) {
  int* const run = list + gap;
  int moving[list_first_run];
  std::memcpy(moving, run + 1, sizeof(moving));
  std::memcpy(run, moving, sizeof(moving));
  for (int k = 0; k < list_first_run; ++k) b.list_index[run[k]] = gap + k;
  int j = gap + list_first_run;
  int moved = run[list_first_run - 1];
  while (moved != 0) {
    for (int k = 0; k < list_run; ++k, ++j) {
      moved = list[j + 1];
      list[j] = moved;
      b.list_index[moved] = j;
    }
  }
  b.list_index[code_empty] = -1;
}

// Puts sq at index, moving that entry and every later one a place up.
inline void insert_in_list(board_state& b, int* list, int index, int sq) {
  int* const run = list + index;
  int carried = run[list_first_run - 1];
  int moving[list_first_run - 1];
  std::memcpy(moving, run, sizeof(moving));
  std::memcpy(run + 1, moving, sizeof(moving));
  run[0] = sq;
  for (int k = 0; k < list_first_run; ++k) b.list_index[run[k]] = index + k;
  int j = index + list_first_run;
  while (carried != 0) {
    for (int k = 0; k < list_run; ++k, ++j) {
      const int next = list[j];
      list[j] = carried;
      b.list_index[carried] = j;
      carried = next;
    }
  }
  b.list_index[code_empty] = -1;
}

template <bool update>
inline void take_man_t(board_state& b, int sq, int piece) {
  const int c = code_colour(piece);
  const int p12 = code_to_kind[piece];
  b.occupant[sq] = 0;
  b.occupied ^= sq_set[sq];
  b.men_of[c] ^= sq_set[sq];
  b.men_of_kind[p12] ^= sq_set[sq];
  int i = b.list_index[sq];
  int* list;
  if (code_is_pawn(piece)) {
    list = b.pawn_list[c];
    b.pawn_ranks[c][sq_file(sq)] ^= rset_at[rel_rank(sq, c)];
    b.pawn_count[c] -= 1;
  } else {
    list = b.piece_list[c];
    b.piece_count[c] -= 1;
  }
  close_list_gap(b, list, i);
  b.list_index[sq] = -1;
  b.kind_count[p12] -= 1;
  b.men_total -= 1;
  b.material_sum[c] -= exchange_value[piece];
  if constexpr (update) {
    const sq_bonus_pair bonus = sq_bonus[p12][sq_to_sq64[sq]];
    b.pst_opening -= bonus.opening;
    b.pst_endgame -= bonus.endgame;
    const std::uint64_t h = hash_of_man(piece, sq);
    b.hash_key ^= h;
    if (code_is_pawn(piece)) b.pawn_hash ^= h;
    b.material_hash ^= hash_of_count(p12, b.kind_count[p12]);
  }
}

template <bool update>
inline void put_man_t(board_state& b, int sq, int piece, int index) {
  const int c = code_colour(piece);
  const int p12 = code_to_kind[piece];
  b.occupant[sq] = piece;
  b.occupied |= sq_set[sq];
  b.men_of[c] |= sq_set[sq];
  b.men_of_kind[p12] |= sq_set[sq];
  int* list;
  if (code_is_pawn(piece)) {
    list = b.pawn_list[c];
    b.pawn_count[c] += 1;
    b.pawn_ranks[c][sq_file(sq)] ^= rset_at[rel_rank(sq, c)];
  } else {
    list = b.piece_list[c];
    b.piece_count[c] += 1;
  }
  insert_in_list(b, list, index, sq);
  if constexpr (update) {
    const sq_bonus_pair bonus = sq_bonus[p12][sq_to_sq64[sq]];
    b.pst_opening += bonus.opening;
    b.pst_endgame += bonus.endgame;
    const std::uint64_t h = hash_of_man(piece, sq);
    b.hash_key ^= h;
    if (code_is_pawn(piece)) b.pawn_hash ^= h;
    b.material_hash ^= hash_of_count(p12, b.kind_count[p12]);
  }
  b.kind_count[p12] += 1;
  b.men_total += 1;
  b.material_sum[c] += exchange_value[piece];
}

// The squares' side of moving a man of colour c: codes, list places and the
// square sets. Returns the man's place in its list, which stays his.
inline int carry_man(board_state& b, int from, int to, int piece, int c) {
  const int i = b.list_index[from];
  b.occupant[from] = 0;
  b.list_index[from] = -1;
  b.occupant[to] = piece;
  b.list_index[to] = i;
  const square_set moved = sq_set[from] | sq_set[to];
  b.occupied ^= moved;
  b.men_of[c] ^= moved;
  b.men_of_kind[code_to_kind[piece]] ^= moved;
  return i;
}

template <bool update>
inline void shift_man_t(board_state& b, int from, int to, int piece) {
  const int c = code_colour(piece);
  const int i = carry_man(b, from, to, piece, c);
  if (code_is_pawn(piece)) {
    b.pawn_list[c][i] = to;
    b.pawn_ranks[c][sq_file(from)] ^= rset_at[rel_rank(from, c)];
    b.pawn_ranks[c][sq_file(to)] ^= rset_at[rel_rank(to, c)];
  } else {
    b.piece_list[c][i] = to;
  }
  if constexpr (update) {
    const int p12 = code_to_kind[piece];
    const sq_bonus_pair a = sq_bonus[p12][sq_to_sq64[from]];
    const sq_bonus_pair z = sq_bonus[p12][sq_to_sq64[to]];
    b.pst_opening += z.opening - a.opening;
    b.pst_endgame += z.endgame - a.endgame;
    const std::uint64_t h = hash_of_man(piece, from) ^ hash_of_man(piece, to);
    b.hash_key ^= h;
    if (code_is_pawn(piece)) b.pawn_hash ^= h;
  }
}

// The king and rook of a castling move leave their squares before either
// lands: in Chess960 one may land where the other stood, or not move at all.
template <bool update>
inline void castle_men(board_state& b, int colour, int king_from, int king_to, int rook_from, int rook_to) {
  const int king = white_king + colour;
  const int rook = white_rook + colour;
  const int king_index = b.list_index[king_from];
  const int rook_index = b.list_index[rook_from];
  b.occupant[king_from] = 0;
  b.occupant[rook_from] = 0;
  b.list_index[king_from] = -1;
  b.list_index[rook_from] = -1;
  b.occupant[king_to] = king;
  b.occupant[rook_to] = rook;
  const square_set lifted = ~(sq_set[king_from] | sq_set[rook_from]);
  const square_set landed = sq_set[king_to] | sq_set[rook_to];
  b.occupied = (b.occupied & lifted) | landed;
  b.men_of[colour] = (b.men_of[colour] & lifted) | landed;
  std::uint64_t& kings = b.men_of_kind[kind_white_king + colour];
  std::uint64_t& rooks = b.men_of_kind[kind_white_rook + colour];
  kings = (kings & ~sq_set[king_from]) | sq_set[king_to];
  rooks = (rooks & ~sq_set[rook_from]) | sq_set[rook_to];
  b.list_index[king_to] = king_index;
  b.list_index[rook_to] = rook_index;
  b.piece_list[colour][king_index] = king_to;
  b.piece_list[colour][rook_index] = rook_to;
  if constexpr (update) {
    const int king_kind = code_to_kind[king];
    const int rook_kind = code_to_kind[rook];
    b.pst_opening +=
        sq_bonus[king_kind][sq_to_sq64[king_to]].opening - sq_bonus[king_kind][sq_to_sq64[king_from]].opening +
        sq_bonus[rook_kind][sq_to_sq64[rook_to]].opening - sq_bonus[rook_kind][sq_to_sq64[rook_from]].opening;
    b.pst_endgame +=
        sq_bonus[king_kind][sq_to_sq64[king_to]].endgame - sq_bonus[king_kind][sq_to_sq64[king_from]].endgame +
        sq_bonus[rook_kind][sq_to_sq64[rook_to]].endgame - sq_bonus[rook_kind][sq_to_sq64[rook_from]].endgame;
    b.hash_key ^= hash_of_man(king, king_from) ^ hash_of_man(king, king_to) ^ hash_of_man(rook, rook_from) ^
                  hash_of_man(rook, rook_to);
  }
}
// The en-passant square a pawn's double step leaves where an enemy pawn
// stands beside its destination, else 0. Any other move of a pawn gives 0.
inline int ep_square_after(const board_state& b, int from, int to, int me) {
  const int theirs = pawn_code[me ^ 1];
  const bool beside = (b.occupant[to - 1] == theirs) | (b.occupant[to + 1] == theirs);
  return ((to - from) & 31) == 0 && beside ? (from + to) / 2 : 0;
}

// Out of line, so that the quiet moves' path keeps its values in registers.
[[gnu::noinline]] void take_victim(board_state& b, int sq, int victim) { take_man_t<true>(b, sq, victim); }

// The castling move's men, out of the pawns' way: few moves made castle.
[[gnu::noinline]] void make_castle(board_state& b, int from, int to, int me) {
  // A Chess960 castling king may land on its own rook: nothing is taken.
  b.halfmove_clock += 1;
  const int right = castle_right_of(to);
  castle_men<true>(b, me, from, to, b.castle_paths[right].rook_from, castle_rook_to[right]);
}

// The pawn that promotes leaves its list and the new piece joins its own
// among its kind, out of the other pawn moves' way.
[[gnu::noinline]] void make_promotion(board_state& b, int mv, undo_record& u, int from, int to, int me, int piece) {
  u.promoted_pawn_index = b.list_index[from];
  take_man_t<true>(b, from, piece);
  const int promoted = mv_promo_code(mv);
  const int* list = b.piece_list[me];
  int index = b.piece_count[me];
  while (index > 0 && b.occupant[list[index - 1]] < promoted) --index;
  put_man_t<true>(b, to, promoted, index);
  b.recapture_sq = to;
}

// make_move for the moves of a pawn and castling, once the fields every move
// changes are done.
[[gnu::noinline]] void make_pawn_or_castle(board_state& b, int mv, undo_record& u, int from, int to, int me,
                                           int piece) {
  if (mv_is_castle(mv)) {
    make_castle(b, from, to, me);
    return;
  }

  b.halfmove_clock = 0;
  // Only a double step can leave an en-passant square, and few pawn moves
  // made are one: that test first spares the two squares' loads.
  if (((to - from) & 31) == 0) {
    const int ep = ep_square_after(b, from, to, me);
    if (ep != 0) {
      b.ep_target = ep;
      b.hash_key ^= hash_of_ep(ep);
    }
  }

  const int capture_sq = mv_is_en_passant(mv) ? en_passant_pair(to) : to;
  const int victim = b.occupant[capture_sq];
  if (victim != 0) {
    u.captured = true;
    u.captured_sq = capture_sq;
    u.captured_code = victim;
    u.captured_index = b.list_index[capture_sq];
    take_man_t<true>(b, capture_sq, victim);
    b.recapture_sq = to;
  }

  if (mv_is_promotion(mv))
    make_promotion(b, mv, u, from, to, me, piece);
  else
    shift_man_t<true>(b, from, to, piece);
}

// Whether the squares' sets and the keys agree with the squares: occupied,
// each colour's and each kind's men rebuilt from the mailbox, the keys as
// the from-scratch key functions give them.
[[maybe_unused]] bool board_matches_squares(const board_state& b) {
  std::uint64_t occupied = 0, men_of[2] = {0, 0}, men_of_kind[12] = {};
  for (int i = 0; i < 64; ++i) {
    const int code = b.occupant[sq64_to_sq[i]];
    if (code == code_empty) continue;
    const std::uint64_t bit = std::uint64_t{1} << i;
    occupied |= bit;
    men_of[code_colour(code)] |= bit;
    men_of_kind[code_to_kind[code]] |= bit;
  }
  return occupied == b.occupied && men_of[0] == b.men_of[0] && men_of[1] == b.men_of[1] &&
         std::memcmp(men_of_kind, b.men_of_kind, sizeof(men_of_kind)) == 0 && b.hash_key == full_hash(b) &&
         b.pawn_hash == full_pawn_hash(b) && b.material_hash == full_material_hash(b);
}

// Whether mv could come from the pseudo-legal generators here: a man of the
// side to move leaves its square, by a step of its own, onto a square that
// holds no man of its side and no king; a pawn as pawns move; en passant
// onto the en passant square; castling by the king with the right held.
// Whether the king is left attacked is not asked: legality tests play
// pseudo-legal moves.
[[maybe_unused]] bool move_fits_board(const board_state& b, int mv) {
  const int from = mv_from(mv);
  const int to = mv_to(mv);
  const int me = b.side_to_move;
  const int piece = b.occupant[from];
  if (!sq_on_board(from) || !sq_on_board(to)) return false;
  if (piece == code_empty || !code_has_colour(piece, me)) return false;
  // A Chess960 king may castle onto the square it stands on.
  if (mv_is_castle(mv)) return code_is_king(piece) && (b.castle_rights & (1 << castle_right_of(to))) != 0;
  if (from == to) return false;
  const int forward = me == white ? 16 : -16;
  const int victim = b.occupant[to];
  if (mv_is_en_passant(mv))
    return code_is_pawn(piece) && to == b.ep_target && (to - from == forward - 1 || to - from == forward + 1);
  if (victim != code_empty && (code_has_colour(victim, me) || code_is_king(victim))) return false;
  if (!code_is_pawn(piece)) return !mv_is_promotion(mv) && man_attacks(b, piece, from, to);
  if (mv_is_promotion(mv) != (last_rank_sq[to] != 0)) return false;
  const int step = to - from;
  if (step == forward - 1 || step == forward + 1) return victim != code_empty;
  if (victim != code_empty) return false;
  if (step == forward) return true;
  const int start_rank = me == white ? 5 : 10;
  return step == 2 * forward && sq_rank(from) == start_rank && b.occupant[from + forward] == code_empty;
}

// After every make, unmake and null move where board_checks is set (the
// sanitizer build): the board as a rebuild from its squares gives it.
inline void check_board([[maybe_unused]] const board_state& b) {
  if constexpr (board_checks) assert(board_matches_squares(b));
}

// make_move's steps; the check follows them wherever they end.
[[gnu::always_inline]] inline void make_move_steps(board_state& b, int mv, undo_record& u) {
  const int from64 = (mv >> 6) & 63;
  const int to64 = mv & 63;
  const int from = sq64_to_sq[from64];
  const int to = sq64_to_sq[to64];
  const int me = b.side_to_move;
  const int piece = b.occupant[from];
  std::memcpy(&u, &b, undo_block_size);
  u.captured = false;

  // The stack never grows past its end; the root keeps room for the search.
  const int stacked = b.history_size;
  if (stacked < key_history_size) b.key_history[stacked] = b.hash_key;
  b.history_size = stacked + 1;

  // What every move changes: the turn, the rights its squares keep, the
  // en-passant square of the move before.
  // Most positions of a search have no right left, and then the squares'
  // keeps need not be read.
  const int held = b.castle_rights;
  int rights = 0;
  std::uint64_t key = b.hash_key ^ hash_of_turn();
  if (held != 0) {
    rights = held & b.castle_keep[to] & b.castle_keep[from];
    key ^= rights_xor[held ^ rights];
  }
  if (b.ep_target != 0) {
    key ^= hash_of_ep(b.ep_target);
    b.ep_target = 0;
  }
  b.castle_rights = rights;
  b.side_to_move = me ^ 1;
  b.last_mover = piece;
  b.last_move = mv;
  b.recapture_sq = 0;

  if (code_is_pawn(piece) || mv_is_castle(mv)) {
    b.hash_key = key;
    make_pawn_or_castle(b, mv, u, from, to, me, piece);
    return;
  }

  // Any other move: a piece steps, maybe taking.
  b.halfmove_clock += 1;
  const int victim = b.occupant[to];
  if (victim != 0) {
    u.captured = true;
    u.captured_sq = to;
    u.captured_code = victim;
    u.captured_index = b.list_index[to];
    b.hash_key = key;
    take_victim(b, to, victim);
    key = b.hash_key;
    b.halfmove_clock = 0;
    b.recapture_sq = to;
  }
  const int c = code_colour(piece);
  b.piece_list[c][carry_man(b, from, to, piece, c)] = to;
  const int p12 = code_to_kind[piece];
  const sq_bonus_pair was = sq_bonus[p12][from64];
  const sq_bonus_pair now = sq_bonus[p12][to64];
  b.pst_opening += now.opening - was.opening;
  b.pst_endgame += now.endgame - was.endgame;
  const auto& keys = man_keys[code_key_row[piece]];
  b.hash_key = key ^ keys[from64] ^ keys[to64];
}
}  // namespace

void make_move(board_state& b, int mv, undo_record& u) {
  if constexpr (board_checks) assert(move_fits_board(b, mv));
  make_move_steps(b, mv, u);
  check_board(b);
}

std::uint64_t key_after_null(const board_state& b) {
  const std::uint64_t key = b.hash_key ^ hash_of_turn();
  return b.ep_target != 0 ? key ^ hash_of_ep(b.ep_target) : key;
}

std::uint64_t key_after_move(const board_state& b, int mv) {
  // The same changes as make_move, in the key only.
  const int from64 = (mv >> 6) & 63;
  const int to64 = mv & 63;
  const int from = sq64_to_sq[from64];
  const int to = sq64_to_sq[to64];
  const int piece = b.occupant[from];
  std::uint64_t key = b.hash_key ^ hash_of_turn();
  const int held = b.castle_rights;
  if (held != 0) key ^= rights_xor[held ^ (held & b.castle_keep[to] & b.castle_keep[from])];
  if (b.ep_target != 0) key ^= hash_of_ep(b.ep_target);
  const auto& keys = man_keys[code_key_row[piece]];
  key ^= keys[from64];
  if (!mv_is_special(mv)) {
    // The victim's keys are zero for an empty square.
    key ^= keys[to64] ^ man_keys[code_key_row[b.occupant[to]]][to64];
    // Only a pawn's double step can leave an en-passant square.
    // Both halves tested before the one branch: whether a move is a pawn's is
    // hard to predict, whether it is a double step mostly is not.
    const bool double_step = (((to - from) & 31) == 0) & code_is_pawn(piece);
    if (double_step && ep_square_after(b, from, to, b.side_to_move) != 0) key ^= hash_of_ep(to);
    return key;
  }
  if (mv_is_castle(mv)) {
    const int right = castle_right_of(to);
    const int rook = white_rook + b.side_to_move;
    return key ^ keys[to64] ^ hash_of_man(rook, b.castle_paths[right].rook_from) ^
           hash_of_man(rook, castle_rook_to[right]);
  }
  if (mv_is_en_passant(mv)) return key ^ keys[to64] ^ hash_of_man(b.occupant[en_passant_pair(to)], en_passant_pair(to));
  return key ^ man_keys[code_key_row[b.occupant[to]]][to64] ^ hash_of_man(mv_promo_code(mv), to);
}

namespace {
// unmake_move's rarer steps, out of line like make_move's.
[[gnu::noinline]] void unmake_special(board_state& b, int mv, int from, int to, const undo_record& u) {
  // The board's side to move comes back last: the mover is the record's.
  const int me = u.side_to_move;
  if (mv_is_castle(mv)) {
    const int right = castle_right_of(to);
    castle_men<false>(b, me, to, from, castle_rook_to[right], b.castle_paths[right].rook_from);
  } else if (mv_is_promotion(mv)) {
    take_man_t<false>(b, to, b.occupant[to]);
    put_man_t<false>(b, from, pawn_code[me], u.promoted_pawn_index);
  } else {
    shift_man_t<false>(b, to, from, b.occupant[to]);
  }
}

[[gnu::noinline]] void put_back_victim(board_state& b, const undo_record& u) {
  put_man_t<false>(b, u.captured_sq, u.captured_code, u.captured_index);
}
}  // namespace

void unmake_move(board_state& b, int mv, const undo_record& u) {
  const int from = mv_from(mv);
  const int to = mv_to(mv);
  if (mv_is_special(mv))
    unmake_special(b, mv, from, to, u);
  else
    shift_man_t<false>(b, to, from, b.occupant[to]);
  if (u.captured) put_back_victim(b, u);

  std::memcpy(&b, &u, undo_block_size);
  check_board(b);
  // The position is the one the move was made in: its key is the one
  // make_move stacked.
  if constexpr (board_checks) assert(b.history_size >= key_history_size || b.key_history[b.history_size] == b.hash_key);
}

void make_null(board_state& b, null_undo& u) {
  u.side_to_move = b.side_to_move;
  u.recapture_sq = b.recapture_sq;
  u.last_mover = b.last_mover;
  u.last_move = b.last_move;
  u.halfmove_clock = b.halfmove_clock;
  u.ep_target = b.ep_target;
  u.hash_key = b.hash_key;
  u.history_size = b.history_size;
  if (b.history_size < key_history_size) b.key_history[b.history_size] = b.hash_key;
  b.history_size += 1;
  b.side_to_move ^= 1;
  b.hash_key ^= hash_of_turn();
  if (b.ep_target != 0) {
    b.hash_key ^= hash_of_ep(b.ep_target);
    b.ep_target = 0;
  }
  b.halfmove_clock = 0;
  b.recapture_sq = 0;
  b.last_mover = 0;
  b.last_move = 0;
  check_board(b);
}

void unmake_null(board_state& b, const null_undo& u) {
  b.ep_target = u.ep_target;
  b.halfmove_clock = u.halfmove_clock;
  b.side_to_move = u.side_to_move;
  b.recapture_sq = u.recapture_sq;
  b.last_mover = u.last_mover;
  b.last_move = u.last_move;
  b.hash_key = u.hash_key;
  b.history_size = u.history_size;
  check_board(b);
}
