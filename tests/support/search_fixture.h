// What a search needs before it can run inside the test binary: default
// options, evaluation tables for two threads, a small transposition table,
// the search parameters and clean per-thread state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/movegen.h"
#include "support/board_helpers.h"
#include "support/engine_reset.h"

// engine_reset with these options, then a cleared 2^12-entry table.
void search_fixture_setup(const std::vector<option_setting>& options = {});

// The board of a FEN text followed by moves in coordinate text.
void board_from_moves(board_state& board, const char* fen, const std::vector<std::string>& moves = {});
