// The position record, FEN set-up and the derived lists and keys.
#pragma once

#include <array>
#include <cstdint>

#include "board/types.h"

// The most plies a search adds on top of its root position: the length of
// every array kept by height (the search's variations and killers).
constexpr int max_search_plies = 256;

constexpr int key_history_size = 4096;
// The root never holds more keys than this, so that the search's plies fit.
constexpr int root_history_limit = key_history_size - max_search_plies;
// A half-move clock above this answers both draw tests exactly as this does.
constexpr int halfmove_clock_limit = 101;
// Move numbers beyond any game are kept at this, so that counting never overflows.
constexpr int fullmove_limit = 1000000;

inline constexpr const char start_fen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Castling rights, one bit each, and the index of each right in tables
// indexed by right: bit = 1 << index.
constexpr int castle_white_short = 1;
constexpr int castle_white_long = 2;
constexpr int castle_black_short = 4;
constexpr int castle_black_long = 8;
constexpr int castle_right_count = 4;
// Both rights of each colour.
constexpr std::array<int, 2> castle_rights_of = {castle_white_short | castle_white_long,
                                                  castle_black_short | castle_black_long};

// Where every castling move ends, by right, whatever the start squares.
constexpr std::array<int, castle_right_count> castle_king_to = {sq_g1, sq_c1, sq_g8, sq_c8};
constexpr std::array<int, castle_right_count> castle_rook_to = {sq_f1, sq_d1, sq_f8, sq_d8};
constexpr std::array<int, castle_right_count> castle_standard_rook = {sq_h1, sq_a1, sq_h8, sq_a8};
constexpr std::array<int, 2> castle_standard_king = {sq_e1, sq_e8};

// The right a castling move uses, from the king's destination (g1, c1, g8
// or c8).
constexpr int castle_right_of(int king_to) {
  return (sq_rank(king_to) == 11 ? 2 : 0) + (sq_file(king_to) == 6 ? 1 : 0);
}

// What one castling right needs, fixed when the position is set up: the
// start squares of its king and rook, the squares that must be empty and
// the squares the enemy must not attack (both 0-terminated). For the
// classic squares the attack list holds only the square the king crosses,
// the destination being left to the king-safety test; otherwise it holds
// every square of the king's way, tested with the rook lifted (the rook may
// shield one of them now and not once it has moved).
constexpr int castle_list_size = 8;
struct castle_path {
  std::uint8_t king_from;
  std::uint8_t king_to;
  std::uint8_t rook_from;
  std::uint8_t lifted;  // square read as empty by the attack test, 0 for none
  std::uint8_t empty[castle_list_size];
  std::uint8_t safe[castle_list_size];
};

// The path of one right with its king and rook on these squares (the king
// and rook on the rank of the right's colour, the rook on the right's side
// of the king). A pure function: the castling rule as a table.
castle_path castle_path_for(int right, int king_from, int rook_from);

// A plain record without pointers: copied whole to give each thread its own.
struct board_state {
  // What make_move changes and unmake_move puts back from its record, first
  // and in the record's order, so that one block copy saves and restores it.
  std::uint64_t hash_key;
  std::uint64_t pawn_hash;
  std::uint64_t material_hash;
  int side_to_move;
  int castle_rights;  // 1 white short, 2 white long, 4 black short, 8 black long
  int ep_target;      // set only when the side to move can take en passant
  int halfmove_clock;
  int recapture_sq;
  int last_mover;
  // The move that led here; 0 at a set-up position and after a null move.
  int last_move;
  int pst_opening;
  int pst_endgame;
  int history_size;
  int fullmove;  // the FEN's move number; only the position command advances it
  // The squares holding a man, one bit each (a1 lowest, h8 highest), in all
  // and by colour.
  std::uint64_t occupied;
  std::uint64_t men_of[2];
  // The squares of each kind's men, by kind index (white pawn 0 .. black
  // king 11), so that attack questions read a kind's men without a list walk.
  std::uint64_t men_of_kind[12];
  int material_sum[2];    // exchange values of all men but the king
  int occupant[256];      // piece code per square, edge_code off the board
  int list_index[256];    // index of the man in its colour's list, -1 if empty
  int piece_list[2][32];  // king first, then by decreasing list_rank, 0-terminated
  int piece_count[2];
  int pawn_list[2][16];  // 0-terminated
  int pawn_count[2];
  int men_total;
  int kind_count[16];
  int pawn_ranks[2][16];  // per file16, the set of pawn-relative ranks held
  // Castling moves are written and read as the king taking its own rook.
  int chess960;
  // Every path below is the classic one: castling as in standard chess.
  int castle_classic;
  // Fixed at set-up, never changed by moves.
  castle_path castle_paths[castle_right_count];
  std::uint8_t castle_keep[256];                // rights kept by a move from or to each square
  std::uint64_t key_history[key_history_size];  // key before each move made
};

// Why a FEN was refused: the whole message with its newline, naming the
// function and, for malformed text, the offending character position, as in
// "board_from_fen(): bad FEN (pos=18)\n".
struct fen_error {
  char text[64];
};

// Reads FEN text into the board. False for a malformed text or an impossible
// position, with the message in error; the board is then left half-written,
// so a caller that must keep its position reads into a scratch board.
// The castling field may hold KQkq, Shredder-FEN file letters or X-FEN. With
// chess960 false only the classic rights are granted (king on e1/e8, rook in
// the corner named); with it true a right may have its king anywhere on its
// first rank and its rook on either side of it (KQkq naming the outermost
// rook), and the board writes castling as the king taking its rook. Rights
// whose men are not in place are dropped.
bool board_read_fen(board_state& board, const char* text, fen_error& error, bool chess960 = false);

// The board as FEN text, terminating NUL included, into text (at least
// board_fen_size bytes). The board keeps no move number: the last field is 1.
// The en-passant field names the square only where a capture is possible.
constexpr int board_fen_size = 96;
void board_to_fen(const board_state& board, char* text);

// board_read_fen for callers with no way to go on (the command-line tools):
// a refused text ends the process with its message.
void board_from_fen(board_state& board, const char* text, bool chess960 = false);

// board_from_fen for a tool that knows no mode: by Chess960 rules exactly
// when they grant a right the classic rules cannot (a king off the e-file
// or a rook off the corner), else by the classic rules.
void board_from_any_fen(board_state& board, const char* text);

// Derives lists, counters, sums, the key stack and the keys from the squares,
// side to move, castling rights, en-passant square and half-move clock.
// An impossible position ends the process with its message.
void board_init_list(board_state& board);

// board_init_list that reports an impossible position in error instead.
bool board_list_checked(board_state& board, fen_error& error);

// Recomputes pst_opening / pst_endgame after the piece-square tables changed.
void board_refresh_pst(board_state& board);

// Keeps only the keys the repetition test can still compare, so that a long
// game leaves room for the search on the key stack.
void board_trim_history(board_state& board);

inline int king_square(const board_state& board, int colour) { return board.piece_list[colour][0]; }

// The stretch of a piece list that holds each kind. The list runs king,
// queens, rooks, bishops, knights, so the kind counts mark where each
// kind's men end, and a walk by stretches needs no test of each man's kind.
struct kind_stretches {
  const int* queens;
  const int* rooks;
  const int* bishops;
  const int* knights;
  const int* end;
};

// The stretches of colour's list, read from the kind counts.
inline kind_stretches stretches_of(const board_state& board, int colour) {
  kind_stretches s;
  s.queens = board.piece_list[colour] + 1;
  s.rooks = s.queens + board.kind_count[kind_white_queen + colour];
  s.bishops = s.rooks + board.kind_count[kind_white_rook + colour];
  s.knights = s.bishops + board.kind_count[kind_white_bishop + colour];
  s.end = s.knights + board.kind_count[kind_white_knight + colour];
  return s;
}


// The man a move takes on its destination, code_empty for none. Castling
// takes nothing, though a Chess960 king may land on its own rook.
inline int victim_on_to(const board_state& board, int mv) {
  return mv_is_castle(mv) ? code_empty : board.occupant[mv_to(mv)];
}
