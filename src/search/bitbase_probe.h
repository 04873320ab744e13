// The outside bitbases as the search asks them: the installed probe, and a
// board's men in the library's own coding.
#pragma once

#include "base/bitbase_library.h"
#include "board/board.h"
#include "eval/score.h"

// The bitbases cover five men or fewer.
constexpr int bitbase_max_men = 5;

// The probe of the outside bitbases, handed over by whoever loaded them;
// nullptr while none are loaded, and the search probes nothing. Set only
// while no search runs.
extern egbb_probe_function search_bitbase_probe;

// Whether a library's result can be a score of the position: a mate in one
// ply at most, either way. No answer, and whatever a broken library returns
// beyond that, is not.
constexpr bool bitbase_value_meaningful(int value) { return value > -score_mate && value < score_mate; }

// Bitbase score of the position for the side to move, through
// search_bitbase_probe (which must be set), or egbb_no_answer when the
// library has none or returns a value that is not a score.
int bitbase_probe(const board_state& board);
