#include "board/move_text.h"

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/occupancy.h"
#include "board/slider_sets.h"

void move_text(int mv, char* text) {
  if (mv == null_move) {
    text[0] = 'n';
    text[1] = 'u';
    text[2] = 'l';
    text[3] = 'l';
    text[4] = 0;
    return;
  }
  // The low six bits hold the destination and the next six the origin, counted from a1 = 0 along
  // the ranks. For e2e4 they are 28 and 12: 12 & 7 = 4 gives 'e' and 12 >> 3 = 1 gives '2'.
  const int from = (mv >> 6) & 63;
  const int to = mv & 63;
  text[0] = static_cast<char>('a' + (from & 7));
  text[1] = static_cast<char>('1' + (from >> 3));
  text[2] = static_cast<char>('a' + (to & 7));
  text[3] = static_cast<char>('1' + (to >> 3));
  if (mv_is_promotion(mv)) {
    text[4] = "nbrq"[(mv >> 12) & 3];
    text[5] = 0;
  } else {
    text[4] = 0;
  }
}

void board_move_text(const board_state& board, int mv, char* text) {
  if (board.chess960 && mv_is_castle(mv))
    mv = mv_make(mv_from(mv), board.castle_paths[castle_right_of(mv_to(mv))].rook_from);
  move_text(mv, text);
}

int parse_move_text(const char* text, const board_state& board) {
  // Characters are tested in order, so a text that ends early fails at its terminator and nothing
  // behind it is read.
  for (int i = 0; i < 4; i += 2) {
    if (text[i] < 'a' || text[i] > 'h') return no_move;
    if (text[i + 1] < '1' || text[i + 1] > '8') return no_move;
  }
  // Board coordinates start at 4, not 0, so e2 becomes file 8 and rank 5.
  const int from = sq_make(text[0] - 'a' + 4, text[1] - '1' + 4);
  const int to = sq_make(text[2] - 'a' + 4, text[3] - '1' + 4);
  int flags = 0;
  switch (text[4]) {
    case 0:
    case ' ': break;
    case 'n': flags = promote_knight; break;
    case 'b': flags = promote_bishop; break;
    case 'r': flags = promote_rook; break;
    case 'q': flags = promote_queen; break;
    default: return no_move;
  }
  const int piece = board.occupant[from];
  if (code_is_pawn(piece) && board.ep_target != 0 && to == board.ep_target) flags = move_en_passant;
  if (!code_is_king(piece)) return mv_make_kind(from, to, flags);
  if (!board.chess960) {
    if (to - from == 2 || to - from == -2) flags = move_castle;
    return mv_make_kind(from, to, flags);
  }
  const int colour = code_colour(piece);
  for (int side = 0; side < 2; ++side) {
    const int right = 2 * colour + side;
    const castle_path& path = board.castle_paths[right];
    // Without the right still held, the same text falls through to a plain king move. With it,
    // b1a1 for a white king on b1 and its long rook on a1 becomes a castling to the king's fixed
    // destination, not to a1.
    if ((board.castle_rights & (1 << right)) && path.king_from == from && path.rook_from == to)
      return mv_make_kind(from, castle_king_to[right], move_castle);
  }
  return mv_make_kind(from, to, flags);
}

namespace {
// Piece and pawn rules shared by the hash and killer tests; captures allowed
// only when capture is set.
bool ordinary_move_ok(const board_state& board, int mv, bool capture) {
  if ((mv & 0x3000) != 0) return false;  // promotion bits on an ordinary move
  const int from = mv_from(mv);
  const int to = mv_to(mv);
  const int me = board.side_to_move;
  const int piece = board.occupant[from];
  const int target = board.occupant[to];
  if (piece == 0 || !code_has_colour(piece, me)) return false;
  if (target != 0 && (!capture || code_has_colour(target, me))) return false;
  const int delta = to - from;
  if (code_is_pawn(piece)) {
    // A pawn reaching the last rank must carry a promotion kind, so an ordinary move there cannot
    // be valid.
    if (last_rank_sq[to]) return false;
    const int inc = pawn_step[me];
    if (target != 0) return delta == inc - 1 || delta == inc + 1;
    if (delta == inc) return true;
    // The target is already known to be empty here, so only the square stepped over remains to be
    // tested.
    return delta == 2 * inc && rel_rank(from, me) == 5 && board.occupant[from + inc] == 0;
  }
  const int d = delta + delta_offset;
  if (!(delta_attackers[d] & piece)) return false;
  // The walk stops short of to, whose occupant was judged above.
  const int step = delta_step[d];
  for (int s = from + step; s != to; s += step)
    if (board.occupant[s] != 0) return false;
  return true;
}
}  // namespace

bool in_full_list(const board_state& board, int mv) {
  // A move's kind bits say which generator alone can list it: castling and
  // en passant have their own, every other move comes from the full list.
  // A castling or en-passant killer or table move is asked of its own short
  // list, without listing every man's moves.
  move_list list;
  list.count = 0;
  if (mv_is_castle(mv)) {
    // Castling is never pseudo-legal out of check.
    if (in_check(board)) return false;
    list_castlings(board, list);
  } else if (mv_is_en_passant(mv)) {
    list_en_passant(board, list);
  } else {
    list_all_pseudo(board, list);
  }
  for (int i = 0; i < list.count; ++i)
    if (list.moves[i] == mv) return true;
  return false;
}

bool hash_move_ok(const board_state& board, int mv) {
  if (mv == no_move || mv == null_move) return false;
  if (mv_is_special(mv)) return in_full_list(board, mv);
  return ordinary_move_ok(board, mv, true);
}

bool killer_move_ok(const board_state& board, int mv) {
  if (mv == no_move || mv == null_move) return false;
  // Castling is itself a special kind, so it must be picked out before the next line rejects the
  // rest.
  if (mv_is_castle(mv)) return in_full_list(board, mv);
  if (mv_is_special(mv)) return false;
  return ordinary_move_ok(board, mv, false);
}

namespace {
// En passant empties a second square: its test plays it. Out of line, so
// that the tests of every other move keep a short call without the move's
// record on the stack.
[[gnu::noinline]] bool en_passant_keeps_king_safe(board_state& board, int mv) {
  // The mover is read before make_move, which passes the turn to the other side.
  const int me = board.side_to_move;
  undo_record undo;
  make_move(board, mv, undo);
  const bool attacked = sq_attacked_by(board, board.piece_list[me][0], me ^ 1);
  unmake_move(board, mv, undo);
  return !attacked;
}

// Castling, en passant and promotion change more squares than the one a
// man leaves and the one he lands on: the check is asked of the men as
// they stand after the move, the side's sets changed by its squares, each
// kind from where it attacks the king. Out of line, as such moves are few.
[[gnu::noinline]] bool special_gives_check(const board_state& board, int mv) {
  const int me = board.side_to_move;
  const int opp = me ^ 1;
  const int from = mv_from(mv);
  const int to = mv_to(mv);
  const int o64 = sq_index(board.piece_list[opp][0]);
  const std::uint64_t* kinds = board.men_of_kind;
  square_set pawns = kinds[kind_white_pawn + me];
  square_set knights = kinds[kind_white_knight + me];
  square_set bishops = kinds[kind_white_bishop + me];
  square_set rooks = kinds[kind_white_rook + me];
  square_set queens = kinds[kind_white_queen + me];
  square_set king = kinds[kind_white_king + me];
  const square_set left = sq_set[from];
  const square_set landed = sq_set[to];
  square_set occupied = (board.occupied & ~left) | landed;
  if (mv_is_castle(mv)) {
    // The squares are cleared before they are filled: a Chess960 king or
    // rook may land where either of them stood.
    const int right = castle_right_of(to);
    const square_set rook_left = sq_set[board.castle_paths[right].rook_from];
    const square_set rook_landed = sq_set[castle_rook_to[right]];
    occupied = (board.occupied & ~left & ~rook_left) | landed | rook_landed;
    rooks = (rooks & ~rook_left) | rook_landed;
    king = landed;
  } else if (mv_is_en_passant(mv)) {
    occupied &= ~sq_set[en_passant_pair(to)];
    pawns = (pawns & ~left) | landed;
  } else {
    // A promotion: the kind bits name knight, bishop, rook, queen in turn.
    pawns &= ~left;
    square_set* promoted[4] = {&knights, &bishops, &rooks, &queens};
    *promoted[(mv >> 12) & 3] |= landed;
  }
  return (men_attacking_among(o64, occupied, pawns, knights, bishops | queens, rooks | queens, me) |
          (king_targets[o64] & king)) != 0;
}
}  // namespace

bool keeps_king_safe(board_state& board, int mv) {
  if (mv_is_en_passant(mv)) return en_passant_keeps_king_safe(board, mv);
  const int me = board.side_to_move;
  const int opp = me ^ 1;
  const int from = mv_from(mv);
  const int to = mv_to(mv);
  const int k = board.piece_list[me][0];
  if (from == k) return !sq_attacked_by(board, to, opp);
  // A pinned man keeps the king safe only by moving along the pin.
  if (!pin_possible(board, from, k, opp)) return true;
  const int pin = line_uncovered(board, from, k, opp);
  return pin == 0 || delta_line_step[k - to + delta_offset] == pin;
}

bool gives_check(board_state& board, int mv) {
  if (mv_is_special(mv)) return special_gives_check(board, mv);
  const int me = board.side_to_move;
  const int o = board.piece_list[me ^ 1][0];
  const int from = mv_from(mv);
  const int to = mv_to(mv);
  // The man is tried on to while the board still shows him on from.
  if (man_attacks(board, board.occupant[from], to, o)) return true;
  // A discovered check, unless the man moves along the line he opened.
  const int opened = line_uncovered(board, from, o, me);
  return opened != 0 && delta_line_step[o - to + delta_offset] != opened;
}

bool is_legal_move(board_state& board, int mv) {
  move_list list;
  list_legal(board, list);
  // The whole move is compared, kind bits included, so a promotion without its piece is not found.
  for (int i = 0; i < list.count; ++i)
    if (list.moves[i] == mv) return true;
  return false;
}

bool is_fifty_move_draw(const board_state& board) {
  if (board.halfmove_clock > 100) return true;
  // At exactly 100 half-moves checkmate takes precedence: the draw stands only if the side to move
  // is not in check or has a way out.
  if (board.halfmove_clock < 100) return false;
  attack_info info;
  find_checkers(board, info);
  return info.checker_count == 0 || has_evasion(board, info);
}

bool is_repetition(const board_state& board) {
  if (board.halfmove_clock <= 3) return false;
  // Never before the stack's start, nor past its end.
  const int reach = board.halfmove_clock < board.history_size ? board.halfmove_clock : board.history_size;
  // Steps of two keep the same side to move, and four plies is the shortest way back to a
  // position. With a clock of 6 and 10 stored keys, entries 6 and 4 are compared; a single match
  // is enough.
  for (int i = 4; i <= reach; i += 2) {
    const int index = board.history_size - i;
    if (index < key_history_size && board.key_history[index] == board.hash_key) return true;
  }
  return false;
}
