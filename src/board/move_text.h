// Coordinate move text, tests of single moves, and the draw tests.
#pragma once

#include "board/board.h"
#include "board/types.h"

// "null", or four characters plus a lower-case promotion letter; text must
// hold at least 6 characters.
void move_text(int mv, char* text);
// As move_text, but on a board in Chess960 notation a castling move is
// written as the king taking its own rook (e1h1, b1a1). Any board of the
// game will do: the castling squares are fixed at set-up.
void board_move_text(const board_state& board, int mv, char* text);
// Reads four or five characters; no_move when the text is not a move. The
// kind is completed from the board: in Chess960 notation castling is the
// king taking the rook of a right held, otherwise the king's two-square
// step. Legality is not tested.
int parse_move_text(const char* text, const board_state& board);

// The move could come from the pseudo-legal generators in this position.
bool hash_move_ok(const board_state& board, int mv);
// A pseudo-legal move that neither captures nor promotes nor takes en passant.
bool killer_move_ok(const board_state& board, int mv);
// The move is one of the pseudo-legal moves of the position, castling
// included only out of check.
bool in_full_list(const board_state& board, int mv);
// A pseudo-legal move does not leave the mover's king attacked.
bool keeps_king_safe(board_state& board, int mv);
// A pseudo-legal move gives check.
bool gives_check(board_state& board, int mv);
// The move is in the legal list of the position.
bool is_legal_move(board_state& board, int mv);

bool is_fifty_move_draw(const board_state& board);
bool is_repetition(const board_state& board);
