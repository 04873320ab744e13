// Search parameters read from the options at every search start, and the
// late-move reduction table.
#pragma once

#include "board/board.h"
#include "board/movegen.h"

extern bool null_move_enabled;
extern bool null_move_fail_high;
extern int null_reduction;
extern bool verification_enabled;
extern bool verification_endgame;
extern int verification_reduction;
extern bool history_reductions;
extern int history_threshold;  // 16384 = 100 %
extern bool futility_pruning;
extern int futility_margin;
extern int extended_futility_margin;
extern bool delta_pruning;
extern int delta_margin;
extern int quiescence_check_plies;  // each thread copies it at its start

extern int reduction_table[64][64];

// The parameters shared by all threads. Runs once per go, before any thread
// searches; the values stay read-only while threads search.
void search_setup();

// Per thread, at the start of its search: the check-ply fields and the
// starting order of the thread's root list.
void search_setup_thread(move_list& list, const board_state& board, int thread);

// The root list in ascending order of origin, destination, promotion piece,
// then reordered by the ordering scores with the table's move first.
void root_order(move_list& list, const board_state& board, int thread);

void build_reduction_table();
