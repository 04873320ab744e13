#include "board/board.h"

#include <cstdio>
#include <cstring>

#include "base/services.h"
#include "board/attacks.h"
#include "board/keys.h"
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
  if (board.kind_count[kind_white_bishop] >= 10) send_line("illegal position!");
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
}  // namespace

bool board_read_fen(board_state& board, const char* text, fen_error& error) {
  error.text[0] = '\0';
  for (int& v : board.occupant) v = edge_code;
  for (int i = 0; i < 64; ++i) board.occupant[sq64_to_sq[i]] = 0;
  board.side_to_move = -1;
  board.castle_rights = 0;
  board.ep_target = 0;
  board.halfmove_clock = 0;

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

  // Rights whose king and rook are not in place are dropped.
  const int* occ = board.occupant;
  if (text[p] == '-') {
    ++p;
    if (text[p] != ' ') return bad_fen(error, p);
    ++p;
  } else {
    if (text[p] == 'K') {
      if (occ[sq_e1] == white_king && occ[sq_h1] == white_rook) board.castle_rights |= castle_white_short;
      ++p;
    }
    if (text[p] == 'Q') {
      if (occ[sq_e1] == white_king && occ[sq_a1] == white_rook) board.castle_rights |= castle_white_long;
      ++p;
    }
    if (text[p] == 'k') {
      if (occ[sq_e8] == black_king && occ[sq_h8] == black_rook) board.castle_rights |= castle_black_short;
      ++p;
    }
    if (text[p] == 'q') {
      if (occ[sq_e8] == black_king && occ[sq_a8] == black_rook) board.castle_rights |= castle_black_long;
      ++p;
    }
    if (text[p] != ' ') return bad_fen(error, p);
    ++p;
  }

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
    const int behind = sq ^ 0x10;
    const int mine = pawn_code[board.side_to_move];
    if (occ[sq] == 0 && occ[behind] == pawn_code[board.side_to_move ^ 1] &&
        (occ[behind - 1] == mine || occ[behind + 1] == mine))
      board.ep_target = sq;
  }

  if (text[p] == ' ' && text[p + 1] >= '0' && text[p + 1] <= '9') {
    ++p;
    // Every clock above the limit answers the draw tests alike; stopping
    // there also keeps the number and the key stack in range.
    int clock = 0;
    while (text[p] >= '0' && text[p] <= '9') {
      clock = clock * 10 + (text[p] - '0');
      if (clock > halfmove_clock_limit) clock = halfmove_clock_limit;
      ++p;
    }
    board.halfmove_clock = clock;
  }

  return board_list_checked(board, error);
}

void board_from_fen(board_state& board, const char* text) {
  fen_error error;
  if (!board_read_fen(board, text, error)) fatal_error("%s", error.text);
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

  board.recapture_sq = 0;
  board.last_mover = 0;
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

void board_clone(board_state& destination, const board_state& source) {
  std::memcpy(&destination, &source, sizeof(board_state));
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
