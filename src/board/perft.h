// Counting move sequences: the check and the benchmark of move generation.
#pragma once

#include <cstdint>

#include "board/board.h"

// Number of legal move sequences of depth plies (1 at depth 0).
std::uint64_t perft(board_state& board, int depth);

// Asked now and then while a count runs (once per node three or more plies
// above the leaves: every millisecond or less of counting): true ends it.
using perft_stop_test = bool (*)();

// perft that asks stop as it goes. Returns true with the whole count in
// nodes, or false once stop answered true (nodes then holds no meaning).
// Either way the board is left as it was.
bool perft_stoppable(board_state& board, int depth, perft_stop_test stop, std::uint64_t& nodes);
