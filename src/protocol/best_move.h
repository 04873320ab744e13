// The report that ends every go: final statistics, table fill and bestmove.
#pragma once

#include "control/playing_level.h"

// The thread whose line 0 is reported: the deepest, then the higher score;
// a line that only holds a fail-low bound counts as one depth less.
int best_move_thread();

// Writes the final info lines and "bestmove", with a ponder move when the
// chosen variation has a second move. An active level chooses the move
// among the main thread's lines as a player of its rating would.
void report_best_move(const level_record& level);
