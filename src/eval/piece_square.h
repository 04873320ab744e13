// Piece-square bonuses, computed from constant file and rank profiles and
// scaled by three options. Black entries are the negated mirror of white's,
// so every sum is from white's point of view.
#pragma once

#include "board/sq_bonus.h"

// Reads "Piece Square Activity", "King Safety" and "Pawn Structure".
void build_sq_bonus();
// The same from the three option values (percent).
void build_sq_bonus_from(int activity, int king_safety, int pawn_structure);
