#include "board/board.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/services.h"
#include "board/attacks.h"
#include "board/keys.h"
#include "board/occupancy.h"
#include "board/sq_bonus.h"

namespace {
bool bad_fen(fen_error& error, int pos) {
  std::snprintf(error.text, sizeof error.text, "board_from_fen(): bad FEN (pos=%d)\n", pos);
  return false;
}

bool illegal_position(fen_error& error) {
  std::snprintf(error.text, sizeof error.text, "board_init_list(): illegal position\n");
  return false;
}

int letter_kind(char c) {
  if (c == 0) return -1;
  const char* hit = std::strchr(piece_letters, c);
  return hit ? static_cast<int>(hit - piece_letters) : -1;
}

// Lists one colour's pieces and pawns; false for an impossible set.
bool list_colour(board_state& board, int colour) {
  board.material_sum[colour] = 0;
  int n = 0;
  for (int i = 0; i < 64; ++i) {
    const int sq = sq64_to_sq[i];
    const int piece = board.occupant[sq];
    if (piece == 0 || code_is_pawn(piece) || !code_has_colour(piece, colour)) continue;
    if (piece > 255 || code_to_kind[piece] < 0 || n >= 16) return false;
    board.kind_count[code_to_kind[piece]] += 1;
    board.list_index[sq] = n;
    board.piece_list[colour][n++] = sq;
    if (!code_is_king(piece)) board.material_sum[colour] += exchange_value[piece];
    board.men_total += 1;
  }
  if (board.kind_count[kind_white_king + colour] != 1) return false;
  board.piece_list[colour][n] = 0;
  board.piece_count[colour] = n;
  // Stable insertion sort by decreasing list rank: king first, each kind in
  // square order.
  int* list = board.piece_list[colour];
  for (int i = 1; i < n; ++i) {
    const int sq = list[i];
    const int rank = list_rank[board.occupant[sq]];
    int j = i;
    while (j > 0 && list_rank[board.occupant[list[j - 1]]] < rank) {
      list[j] = list[j - 1];
      board.list_index[list[j]] = j;
      --j;
    }
    list[j] = sq;
    board.list_index[sq] = j;
  }

  for (int f = 0; f < 16; ++f) board.pawn_ranks[colour][f] = 0;
  const int pawn = pawn_code[colour];
  int m = 0;
  for (int i = 0; i < 64; ++i) {
    const int sq = sq64_to_sq[i];
    if (board.occupant[sq] != pawn) continue;
    if (m >= 8 || last_rank_sq[sq]) return false;
    board.kind_count[code_to_kind[pawn]] += 1;
    board.pawn_ranks[colour][sq_file(sq)] |= rset_at[rel_rank(sq, colour)];
    board.list_index[sq] = m;
    board.pawn_list[colour][m++] = sq;
    board.material_sum[colour] += 100;
    board.men_total += 1;
  }
  board.pawn_list[colour][m] = 0;
  board.pawn_count[colour] = m;
  return n + m <= 16;
}

// The side to move could take the enemy king.
bool king_capturable(const board_state& board) {
  const int me = board.side_to_move;
  const int k = board.piece_list[me ^ 1][0];
  const int inc = pawn_step[me];
  if (board.occupant[k - inc + 1] == pawn_code[me] || board.occupant[k - inc - 1] == pawn_code[me]) return true;
  return sq_attacked_by(board, k, me);
}
// Reads the castling letters from position p up to the blank after them and
// leaves p there: white letters before black ones, at most two per colour,
// none repeated, and K never after Q (nor k after q). False for a bad field.
bool read_castling_field(const char* text, int& p, char* letters, fen_error& error) {
  int count[2] = {0, 0};
  bool long_named[2] = {false, false};
  int n = 0;
  for (; text[p] != ' '; ++p) {
    const char c = text[p];
    const bool upper = c >= 'A' && c <= 'Z';
    const char lower = upper ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != 'k' && lower != 'q' && (lower < 'a' || lower > 'h')) return bad_fen(error, p);
    const int colour = upper ? white : black;
    if (colour == white && count[black] > 0) return bad_fen(error, p);
    if (count[colour] == 2) return bad_fen(error, p);
    if (lower == 'k' && long_named[colour]) return bad_fen(error, p);
    for (int i = 0; i < n; ++i)
      if (letters[i] == c) return bad_fen(error, p);
    if (lower == 'q') long_named[colour] = true;
    count[colour] += 1;
    letters[n++] = c;
  }
  letters[n] = 0;
  return true;
}

// The square of the rook a castling letter names for a king on king_sq, or
// 0: K and k the outermost rook on the short side, Q and q on the long
// side, a file letter the rook on that file.
int letter_rook(const board_state& board, char letter, int colour, int king_sq) {
  const int rank = colour == white ? 4 : 11;
  const int rook = white_rook + colour;
  const char lower = colour == white ? static_cast<char>(letter - 'A' + 'a') : letter;
  if (lower == 'k') {
    for (int file = 11; file > sq_file(king_sq); --file)
      if (board.occupant[sq_make(file, rank)] == rook) return sq_make(file, rank);
    return 0;
  }
  if (lower == 'q') {
    for (int file = 4; file < sq_file(king_sq); ++file)
      if (board.occupant[sq_make(file, rank)] == rook) return sq_make(file, rank);
    return 0;
  }
  const int sq = sq_make(lower - 'a' + 4, rank);
  return sq != king_sq && board.occupant[sq] == rook ? sq : 0;
}

// Grants the rights the letters name whose men are in place, and fixes the
// castling paths and the table of rights each square keeps. Classic rules
// grant a right only with the king on e1/e8 and the rook in its corner.
void grant_castling(board_state& board, const char* letters, bool chess960) {
  int king_sq[2] = {castle_standard_king[white], castle_standard_king[black]};
  int rook_sq[castle_right_count];
  for (int r = 0; r < castle_right_count; ++r) rook_sq[r] = castle_standard_rook[r];
  for (int colour = 0; colour < 2; ++colour) {
    const int rank = colour == white ? 4 : 11;
    int king = 0;
    for (int file = 4; file <= 11; ++file)
      if (board.occupant[sq_make(file, rank)] == white_king + colour) king = sq_make(file, rank);
    if (king == 0 || (!chess960 && king != castle_standard_king[colour])) continue;
    for (const char* c = letters; *c != 0; ++c) {
      const bool upper = *c >= 'A' && *c <= 'Z';
      if ((colour == white) != upper) continue;
      const int rook = letter_rook(board, *c, colour, king);
      if (rook == 0) continue;
      const int right = 2 * colour + (sq_file(rook) > sq_file(king) ? 0 : 1);
      if (!chess960 && rook != castle_standard_rook[right]) continue;
      board.castle_rights |= 1 << right;
      rook_sq[right] = rook;
      king_sq[colour] = king;
    }
  }
  for (std::uint8_t& v : board.castle_keep) v = 15;
  board.castle_classic = 1;
  for (int r = 0; r < castle_right_count; ++r) {
    const int colour = r / 2;
    if (king_sq[colour] != castle_standard_king[colour] || rook_sq[r] != castle_standard_rook[r])
      board.castle_classic = 0;
    board.castle_paths[r] = castle_path_for(r, king_sq[colour], rook_sq[r]);
    board.castle_keep[king_sq[colour]] &= static_cast<std::uint8_t>(~(3 << (2 * colour)));
    board.castle_keep[rook_sq[r]] &= static_cast<std::uint8_t>(~(1 << r));
  }
  board.chess960 = chess960 ? 1 : 0;
}
}  // namespace

castle_path castle_path_for(int right, int king_from, int rook_from) {
  castle_path path{};
  path.king_from = static_cast<std::uint8_t>(king_from);
  path.king_to = static_cast<std::uint8_t>(castle_king_to[right]);
  path.rook_from = static_cast<std::uint8_t>(rook_from);
  const int colour = right / 2;
  const int king_to = castle_king_to[right];
  const int rook_to = castle_rook_to[right];
  // The classic squares: the king crosses f1 or d1, and its destination is
  // left to the king-safety test of every king move.
  if (king_from == castle_standard_king[colour] && rook_from == castle_standard_rook[right]) {
    const int step = king_to > king_from ? 1 : -1;
    int n = 0;
    for (int s = king_from + step; s != rook_from; s += step) path.empty[n++] = static_cast<std::uint8_t>(s);
    path.safe[0] = static_cast<std::uint8_t>(king_from + step);
    return path;
  }
  // Anywhere else: every square the king or the rook passes or lands on,
  // their own start squares aside, and every square of the king's way.
  const int lo = std::min(std::min(king_from, king_to), std::min(rook_from, rook_to));
  const int hi = std::max(std::max(king_from, king_to), std::max(rook_from, rook_to));
  int n = 0;
  for (int s = lo; s <= hi; ++s)
    if (s != king_from && s != rook_from) path.empty[n++] = static_cast<std::uint8_t>(s);
  const int step = king_to >= king_from ? 1 : -1;
  n = 0;
  for (int s = king_from;; s += step) {
    path.safe[n++] = static_cast<std::uint8_t>(s);
    if (s == king_to) break;
  }
  path.lifted = static_cast<std::uint8_t>(rook_from);
  return path;
}

void board_from_any_fen(board_state& board, const char* text) {
  board_from_fen(board, text, true);
  // Where every right is a classic one the classic rules grant the same
  // rights and paths: the one reading differs only in the notation.
  if (board.castle_classic) board.chess960 = 0;
}

namespace {

// The decimal digits at text[p] on, p left past them, the value kept at
// limit once it gets there (so that no length of digits overflows).
int read_capped_number(const char* text, int& p, int limit) {
  int value = 0;
  while (text[p] >= '0' && text[p] <= '9') {
    value = value * 10 + (text[p] - '0');
    if (value > limit) value = limit;
    ++p;
  }
  return value;
}

}  // namespace

bool board_read_fen(board_state& board, const char* text, fen_error& error, bool chess960) {
  error.text[0] = '\0';
  for (int& v : board.occupant) v = edge_code;
  for (int i = 0; i < 64; ++i) board.occupant[sq64_to_sq[i]] = 0;
  board.side_to_move = -1;
  board.castle_rights = 0;
  board.ep_target = 0;
  board.halfmove_clock = 0;
  board.fullmove = 1;

  int p = 0;
  for (int rank = 11; rank >= 4; --rank) {
    int file = 4;
    while (file <= 11) {
      const char c = text[p];
      if (c >= '1' && c <= '8') {
        file += c - '0';
        if (file > 12) return bad_fen(error, p);
      } else {
        const int kind = letter_kind(c);
        if (kind < 0) return bad_fen(error, p);
        board.occupant[sq_make(file, rank)] = kind_to_code[kind];
        ++file;
      }
      ++p;
    }
    if (text[p] != (rank > 4 ? '/' : ' ')) return bad_fen(error, p);
    ++p;
  }

  if (text[p] == 'w')
    board.side_to_move = white;
  else if (text[p] == 'b')
    board.side_to_move = black;
  else
    return bad_fen(error, p);
  ++p;
  if (text[p] != ' ') return bad_fen(error, p);
  ++p;

  // Castling letters now; they are granted once the field is read.
  char letters[castle_right_count + 1] = {};
  if (text[p] == '-') {
    ++p;
    if (text[p] != ' ') return bad_fen(error, p);
    ++p;
  } else {
    if (!read_castling_field(text, p, letters, error)) return false;
    ++p;
  }
  grant_castling(board, letters, chess960);

  const int* occ = board.occupant;
  if (text[p] == '-') {
    ++p;
  } else {
    if (text[p] < 'a' || text[p] > 'h') return bad_fen(error, p);
    const int file = text[p] - 'a' + 4;
    ++p;
    if (text[p] != (board.side_to_move == white ? '6' : '3')) return bad_fen(error, p);
    const int rank = text[p] - '1' + 4;
    ++p;
    // Kept only when the side to move has a pawn that can take.
    const int sq = sq_make(file, rank);
    const int behind = en_passant_pair(sq);
    const int mine = pawn_code[board.side_to_move];
    if (occ[sq] == 0 && occ[behind] == pawn_code[board.side_to_move ^ 1] &&
        (occ[behind - 1] == mine || occ[behind + 1] == mine))
      board.ep_target = sq;
  }

  if (text[p] == ' ' && text[p + 1] >= '0' && text[p + 1] <= '9') {
    ++p;
    // Every clock above the limit answers the draw tests alike; stopping
    // there also keeps the number and the key stack in range.
    board.halfmove_clock = read_capped_number(text, p, halfmove_clock_limit);
    if (text[p] == ' ' && text[p + 1] >= '1' && text[p + 1] <= '9') {
      ++p;
      board.fullmove = read_capped_number(text, p, fullmove_limit);
    }
  }

  return board_list_checked(board, error);
}

void board_to_fen(const board_state& board, char* text) {
  int n = 0;
  // Squares, rank 8 first; runs of empty squares as digits.
  for (int rank = 11; rank >= 4; --rank) {
    int empty = 0;
    for (int file = 4; file <= 11; ++file) {
      const int piece = board.occupant[sq_make(file, rank)];
      if (piece == code_empty) {
        ++empty;
        continue;
      }
      if (empty > 0) text[n++] = static_cast<char>('0' + empty);
      empty = 0;
      text[n++] = piece_letters[code_to_kind[piece]];
    }
    if (empty > 0) text[n++] = static_cast<char>('0' + empty);
    if (rank > 4) text[n++] = '/';
  }
  text[n++] = ' ';
  text[n++] = board.side_to_move == white ? 'w' : 'b';
  text[n++] = ' ';
  // Castling rights in the standard order; a Chess960 set-up names each
  // castling rook by its file (Shredder-FEN), which every GUI reads.
  const char rights[] = {'K', 'Q', 'k', 'q'};
  const int start = n;
  for (int i = 0; i < castle_right_count; ++i) {
    if (!(board.castle_rights & (1 << i))) continue;
    if (board.castle_classic) {
      text[n++] = rights[i];
    } else {
      const char file = static_cast<char>(sq_file(board.castle_paths[i].rook_from) - 4);
      text[n++] = static_cast<char>((i < 2 ? 'A' : 'a') + file);
    }
  }
  if (n == start) text[n++] = '-';
  text[n++] = ' ';
  if (board.ep_target != 0) {
    text[n++] = static_cast<char>('a' + sq_file(board.ep_target) - 4);
    text[n++] = static_cast<char>('1' + sq_rank(board.ep_target) - 4);
  } else {
    text[n++] = '-';
  }
  std::snprintf(text + n, static_cast<std::size_t>(board_fen_size - n), " %d %d", board.halfmove_clock, board.fullmove);
}

void board_from_fen(board_state& board, const char* text, bool chess960) {
  fen_error error;
  if (!board_read_fen(board, text, error, chess960)) fatal_error("%s", error.text);
}

void board_init_list(board_state& board) {
  fen_error error;
  if (!board_list_checked(board, error)) fatal_error("%s", error.text);
}

bool board_list_checked(board_state& board, fen_error& error) {
  for (int& v : board.list_index) v = -1;
  board.men_total = 0;
  for (int& v : board.kind_count) v = 0;
  // Entries past each terminator stay zero, so equal positions are equal
  // records byte for byte.
  std::memset(board.piece_list, 0, sizeof(board.piece_list));
  std::memset(board.pawn_list, 0, sizeof(board.pawn_list));
  if (!list_colour(board, white) || !list_colour(board, black)) return illegal_position(error);
  board.occupied = 0;
  board.men_of[white] = board.men_of[black] = 0;
  for (auto& set : board.men_of_kind) set = 0;
  for (int sq = 0; sq < 256; ++sq) {
    if (!sq_on_board(sq) || board.occupant[sq] == 0) continue;
    board.occupied |= sq_set[sq];
    board.men_of[(board.occupant[sq] & flag_black) != 0 ? black : white] |= sq_set[sq];
    board.men_of_kind[code_to_kind[board.occupant[sq]]] |= sq_set[sq];
  }

  board.recapture_sq = 0;
  board.last_mover = 0;
  board.last_move = 0;
  board_refresh_pst(board);

  if (board.halfmove_clock > halfmove_clock_limit) board.halfmove_clock = halfmove_clock_limit;
  if (board.halfmove_clock < 0) board.halfmove_clock = 0;
  board.history_size = board.halfmove_clock;
  for (int i = 0; i < board.history_size; ++i) board.key_history[i] = 0;

  board.hash_key = full_hash(board);
  board.pawn_hash = full_pawn_hash(board);
  board.material_hash = full_material_hash(board);

  if (king_capturable(board)) return illegal_position(error);
  // Three checkers cannot arise in play, and the checker record holds two.
  attack_info info;
  find_checkers(board, info);
  if (info.checker_count > 2) return illegal_position(error);
  return true;
}

void board_refresh_pst(board_state& board) {
  int opening = 0, endgame = 0;
  for (int colour = 0; colour < 2; ++colour) {
    for (const int* p = board.piece_list[colour]; *p != 0; ++p) {
      const sq_bonus_pair b = sq_bonus[code_to_kind[board.occupant[*p]]][sq_to_sq64[*p]];
      opening += b.opening;
      endgame += b.endgame;
    }
    for (const int* p = board.pawn_list[colour]; *p != 0; ++p) {
      const sq_bonus_pair b = sq_bonus[code_to_kind[board.occupant[*p]]][sq_to_sq64[*p]];
      opening += b.opening;
      endgame += b.endgame;
    }
  }
  board.pst_opening = opening;
  board.pst_endgame = endgame;
}

void board_trim_history(board_state& board) {
  int keep = board.halfmove_clock < board.history_size ? board.halfmove_clock : board.history_size;
  if (keep > root_history_limit) keep = root_history_limit;
  if (keep < 0) keep = 0;
  if (keep == board.history_size) return;
  std::memmove(board.key_history, board.key_history + (board.history_size - keep),
               sizeof(board.key_history[0]) * static_cast<unsigned>(keep));
  board.history_size = keep;
}
