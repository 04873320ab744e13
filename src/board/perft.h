// Counting move sequences: the check and the benchmark of move generation.
#pragma once

#include <cstdint>

#include "board/board.h"

// Number of legal move sequences of depth plies (1 at depth 0).
std::uint64_t perft(board_state& board, int depth);
