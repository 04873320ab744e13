// Quiescence search: captures, evasions and the first plies of quiet checks
// below the horizon of the main search.
#pragma once

#include <cstdint>

#include "board/board.h"

// Counts the node itself and applies the draw tests, then searches it.
int enter_quiescence(board_state& board, int alpha, int beta, int q, int height, std::uint16_t* pv, int thread);

int quiescence_search(board_state& board, int alpha, int beta, int q, int height, std::uint16_t* pv, int thread);

// Fifty-move and repetition draw of the position (a clock of 100 with the
// side to move mated is no draw).
bool search_draw(const board_state& board);
