// Small helpers for the board tests: boards from FEN, move lists as text,
// whole-record comparison.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"
#include "board/movegen.h"

// A board set from the FEN (one static record per call site is enough for
// the tests: each call overwrites the previous one).
board_state& test_board(const char* fen);

// The same read by Chess960 castling rules (its own record).
board_state& test_board_960(const char* fen);

std::string move_string(int mv);
// The move as the board writes it (king takes rook in Chess960 notation).
std::string board_move_string(const board_state& board, int mv);
// The moves of a list as text, in list order.
std::vector<std::string> texts_of(const move_list& list);
std::vector<std::string> legal_texts(board_state& board);
std::vector<std::string> sorted(std::vector<std::string> v);
// The move with this text among the legal moves (no_move if none).
int legal_move(board_state& board, const std::string& text);

// Every field equal, key_history compared up to history_size; returns the
// name of the first differing field, or "" when the boards agree.
std::string board_difference(const board_state& a, const board_state& b);
// Lists, counters, sums and keys recomputed from the squares; "" if they
// agree with the incremental ones, else the name of the first that differs.
std::string board_inconsistency(const board_state& board);
