// The position record, FEN set-up and the derived lists and keys.
#pragma once

#include <cstdint>

#include "board/types.h"

constexpr int key_history_size = 4096;
// The search may add up to 256 plies on top of the root position, so the
// root never holds more keys than this.
constexpr int root_history_limit = key_history_size - 256;
// A half-move clock above this answers both draw tests exactly as this does.
constexpr int halfmove_clock_limit = 101;

inline constexpr const char start_fen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A plain record without pointers: copied whole to give each thread its own.
struct board_state {
  int material_sum[2];     // exchange values of all men but the king
  int occupant[256];       // piece code per square, edge_code off the board
  int list_index[256];     // index of the man in its colour's list, -1 if empty
  int piece_list[2][32];   // king first, then by decreasing list_rank, 0-terminated
  int piece_count[2];
  int pawn_list[2][16];    // 0-terminated
  int pawn_count[2];
  int men_total;
  int kind_count[16];
  int pawn_ranks[2][16];   // per file16, the set of pawn-relative ranks held
  int side_to_move;
  int castle_rights;       // 1 white short, 2 white long, 4 black short, 8 black long
  int ep_target;           // set only when the side to move can take en passant
  int halfmove_clock;
  int history_size;
  int recapture_sq;
  int last_mover;
  int pst_opening;
  int pst_endgame;
  std::uint64_t hash_key;
  std::uint64_t pawn_hash;
  std::uint64_t material_hash;
  std::uint64_t key_history[key_history_size];  // key before each move made
};

constexpr int castle_white_short = 1;
constexpr int castle_white_long = 2;
constexpr int castle_black_short = 4;
constexpr int castle_black_long = 8;

// Why a FEN was refused: the whole message with its newline, naming the
// function and, for malformed text, the offending character position, as in
// "board_from_fen(): bad FEN (pos=18)\n".
struct fen_error {
  char text[64];
};

// Reads FEN text into the board. False for a malformed text or an impossible
// position, with the message in error; the board is then left half-written,
// so a caller that must keep its position reads into a scratch board.
bool board_read_fen(board_state& board, const char* text, fen_error& error);

// board_read_fen for callers with no way to go on (the command-line tools):
// a refused text ends the process with its message.
void board_from_fen(board_state& board, const char* text);

// Derives lists, counters, sums, the key stack and the keys from the squares,
// side to move, castling rights, en-passant square and half-move clock.
// An impossible position ends the process with its message.
void board_init_list(board_state& board);

// board_init_list that reports an impossible position in error instead.
bool board_list_checked(board_state& board, fen_error& error);

void board_clone(board_state& destination, const board_state& source);

// Recomputes pst_opening / pst_endgame after the piece-square tables changed.
void board_refresh_pst(board_state& board);

// Keeps only the keys the repetition test can still compare, so that a long
// game leaves room for the search on the key stack.
void board_trim_history(board_state& board);

inline int king_square(const board_state& board, int colour) { return board.piece_list[colour][0]; }
