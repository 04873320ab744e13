// Quiescence search: captures, evasions and the first plies of quiet checks
// below the horizon of the main search.
#pragma once

#include <cstdint>

#include "board/attacks.h"
#include "board/board.h"
#include "board/movegen.h"
#include "search/hash_table.h"
#include "search/node_rules.h"
#include "search/thread_record.h"

// Counts the node itself and applies the draw tests, then searches it.
int enter_quiescence(board_state& board, int alpha, int beta, int q, int height, std::uint16_t* pv,
                     search_thread_record& thread);

int quiescence_search(board_state& board, int alpha, int beta, int q, int height, std::uint16_t* pv,
                      search_thread_record& thread);
