// The position command: sets the root board from the start position or a
// FEN and plays the moves that follow.
#pragma once

#include "board/board.h"

// line begins with "position "; it is modified. Moves are played while each
// is legal in the position reached; the first text that is not ends the list.
// With chess960 set the FEN is read by Chess960 castling rules and castling
// moves are read and written as the king taking its own rook.
void handle_position(board_state& board, char* line, bool chess960 = false);
