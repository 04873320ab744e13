// The outside bitbases as the search asks them: the installed probe, and a
// board's men in the library's own coding.
#pragma once

#include "base/bitbase_library.h"
#include "board/board.h"

// The bitbases cover five men or fewer.
constexpr int bitbase_max_men = 5;

// The probe of the outside bitbases, handed over by whoever loaded them;
// nullptr while none are loaded, and the search probes nothing. Set only
// while no search runs.
extern egbb_probe_function search_bitbase_probe;

// Bitbase score of the position for the side to move, through
// search_bitbase_probe (which must be set), or egbb_no_answer.
int bitbase_probe(const board_state& board);
