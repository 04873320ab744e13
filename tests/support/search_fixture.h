// What a search needs before it can run inside the test binary: default
// options, evaluation tables for two threads, a small transposition table,
// the search parameters and clean per-thread state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/movegen.h"

// Options at their defaults (plus any overrides set before the call), a
// cleared 2^12-entry table, parameters read, ordering memory and counters
// of threads 0 and 1 reset, no polling for a long while.
void search_fixture_setup();

// The board of a FEN text followed by moves in coordinate text.
void board_from_moves(board_state& board, const char* fen, const std::vector<std::string>& moves = {});

// The moves of a list, as text, in list order.
std::vector<std::string> move_texts(const move_list& list);
std::string text_of(int move);
// The move with that text in the position's legal list (0 if none).
int move_of(board_state& board, const char* text);
