#include "board/make_move.h"

#include "board/keys.h"
#include "board/sq_bonus.h"
#include "board/types.h"

const std::array<int, 256> rights_keep = [] {
  std::array<int, 256> t{};
  for (int& v : t) v = 15;
  t[sq_e1] = 12;
  t[sq_a1] = 13;
  t[sq_h1] = 14;
  t[sq_e8] = 3;
  t[sq_a8] = 7;
  t[sq_h8] = 11;
  return t;
}();

namespace {
template <bool update>
inline void take_man_t(board_state& b, int sq, int piece) {
  const int c = code_colour(piece);
  const int p12 = code_to_kind[piece];
  b.occupant[sq] = 0;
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
  for (; list[i + 1] != 0; ++i) {
    list[i] = list[i + 1];
    b.list_index[list[i]] = i;
  }
  list[i] = 0;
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
  int* list;
  int n;
  if (code_is_pawn(piece)) {
    list = b.pawn_list[c];
    n = b.pawn_count[c]++;
    b.pawn_ranks[c][sq_file(sq)] ^= rset_at[rel_rank(sq, c)];
  } else {
    list = b.piece_list[c];
    n = b.piece_count[c]++;
  }
  list[n + 1] = 0;
  for (int j = n; j > index; --j) {
    list[j] = list[j - 1];
    b.list_index[list[j]] = j;
  }
  list[index] = sq;
  b.list_index[sq] = index;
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

template <bool update>
inline void shift_man_t(board_state& b, int from, int to, int piece) {
  const int i = b.list_index[from];
  b.occupant[from] = 0;
  b.list_index[from] = -1;
  b.occupant[to] = piece;
  b.list_index[to] = i;
  const int c = code_colour(piece);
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

// Rook squares of a castling move, by the king's destination.
inline void castle_rook(int king_to, int& rook_from, int& rook_to) {
  switch (king_to) {
    case sq_g1: rook_from = sq_h1; rook_to = sq_f1; break;
    case sq_c1: rook_from = sq_a1; rook_to = sq_d1; break;
    case sq_g8: rook_from = sq_h8; rook_to = sq_f8; break;
    default: rook_from = sq_a8; rook_to = sq_d8; break;
  }
}
}  // namespace

void put_man(board_state& board, int square, int piece, int index, bool update) {
  if (update)
    put_man_t<true>(board, square, piece, index);
  else
    put_man_t<false>(board, square, piece, index);
}

void take_man(board_state& board, int square, int piece, bool update) {
  if (update)
    take_man_t<true>(board, square, piece);
  else
    take_man_t<false>(board, square, piece);
}

void shift_man(board_state& board, int from, int to, int piece, bool update) {
  if (update)
    shift_man_t<true>(board, from, to, piece);
  else
    shift_man_t<false>(board, from, to, piece);
}

void make_move(board_state& b, int mv, undo_record& u) {
  const int from = mv_from(mv);
  const int to = mv_to(mv);
  u.castle_rights = b.castle_rights;
  u.ep_target = b.ep_target;
  u.halfmove_clock = b.halfmove_clock;
  u.last_mover = b.last_mover;
  u.pst_opening = b.pst_opening;
  u.pst_endgame = b.pst_endgame;
  u.side_to_move = b.side_to_move;
  u.recapture_sq = b.recapture_sq;
  u.hash_key = b.hash_key;
  u.pawn_hash = b.pawn_hash;
  u.material_hash = b.material_hash;
  u.captured = false;

  // The stack never grows past its end; the root keeps room for the search.
  if (b.history_size < key_history_size) b.key_history[b.history_size] = b.hash_key;
  b.history_size += 1;

  const int rights = b.castle_rights & rights_keep[to] & rights_keep[from];
  b.hash_key ^= rights_xor[b.castle_rights ^ rights];
  b.castle_rights = rights;

  const int me = b.side_to_move;
  b.side_to_move = me ^ 1;
  b.hash_key ^= hash_of_turn();

  const int piece = b.occupant[from];
  b.last_mover = piece;

  if (b.ep_target != 0) {
    b.hash_key ^= hash_of_ep(b.ep_target);
    b.ep_target = 0;
  }

  if (code_is_pawn(piece)) {
    b.halfmove_clock = 0;
    if (to - from == 32 || to - from == -32) {
      const int theirs = pawn_code[me ^ 1];
      if (b.occupant[to - 1] == theirs || b.occupant[to + 1] == theirs) {
        b.ep_target = (from + to) / 2;
        b.hash_key ^= hash_of_ep(b.ep_target);
      }
    }
  } else {
    b.halfmove_clock += 1;
  }

  const int capture_sq = mv_is_en_passant(mv) ? to ^ 0x10 : to;
  b.recapture_sq = 0;
  const int victim = b.occupant[capture_sq];
  if (victim != 0) {
    u.captured = true;
    u.captured_sq = capture_sq;
    u.captured_code = victim;
    u.captured_index = b.list_index[capture_sq];
    take_man_t<true>(b, capture_sq, victim);
    b.halfmove_clock = 0;
    b.recapture_sq = to;
  }

  if (mv_is_promotion(mv)) {
    u.promoted_pawn_index = b.list_index[from];
    take_man_t<true>(b, from, piece);
    const int promoted = mv_promo_code(mv);
    const int* list = b.piece_list[me];
    int index = b.piece_count[me];
    while (index > 0 && b.occupant[list[index - 1]] < promoted) --index;
    put_man_t<true>(b, to, promoted, index);
    b.recapture_sq = to;
  } else {
    shift_man_t<true>(b, from, to, piece);
    if (mv_is_castle(mv)) {
      int rook_from, rook_to;
      castle_rook(to, rook_from, rook_to);
      shift_man_t<true>(b, rook_from, rook_to, white_rook + me);
    }
  }
}

void unmake_move(board_state& b, int mv, const undo_record& u) {
  const int from = mv_from(mv);
  const int to = mv_to(mv);
  // The board's side to move comes back last: the mover is the record's.
  const int me = u.side_to_move;
  if (mv_is_castle(mv)) {
    int rook_from, rook_to;
    castle_rook(to, rook_from, rook_to);
    shift_man_t<false>(b, rook_to, rook_from, white_rook + me);
  }
  if (mv_is_promotion(mv)) {
    take_man_t<false>(b, to, b.occupant[to]);
    put_man_t<false>(b, from, pawn_code[me], u.promoted_pawn_index);
  } else {
    shift_man_t<false>(b, to, from, b.occupant[to]);
  }
  if (u.captured) put_man_t<false>(b, u.captured_sq, u.captured_code, u.captured_index);

  b.side_to_move = u.side_to_move;
  b.castle_rights = u.castle_rights;
  b.ep_target = u.ep_target;
  b.halfmove_clock = u.halfmove_clock;
  b.recapture_sq = u.recapture_sq;
  b.last_mover = u.last_mover;
  b.pst_opening = u.pst_opening;
  b.pst_endgame = u.pst_endgame;
  b.hash_key = u.hash_key;
  b.pawn_hash = u.pawn_hash;
  b.material_hash = u.material_hash;
  b.history_size -= 1;
}

void make_null(board_state& b, null_undo& u) {
  u.side_to_move = b.side_to_move;
  u.recapture_sq = b.recapture_sq;
  u.last_mover = b.last_mover;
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
}

void unmake_null(board_state& b, const null_undo& u) {
  b.ep_target = u.ep_target;
  b.halfmove_clock = u.halfmove_clock;
  b.side_to_move = u.side_to_move;
  b.recapture_sq = u.recapture_sq;
  b.last_mover = u.last_mover;
  b.hash_key = u.hash_key;
  b.history_size = u.history_size;
}
