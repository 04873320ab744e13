// Dead-draw recognisers for the smallest endings, asked by the search.
#pragma once

#include "eval/table_handles.h"

struct board_state;

// True when the thread's material entry marks the position as a draw
// candidate and the rule for its ending holds.
bool recognised_draw(const board_state& board, const eval_tables& tables);

// K+P v K with the pawn moving up the board on files a..d.
bool pawn_ending_draw(int pawn, int attacker_king, int defender_king, bool defender_to_move);
