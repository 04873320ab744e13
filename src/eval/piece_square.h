// Piece-square bonuses, computed from constant file and rank profiles and
// scaled by three weights. Black entries are the negated mirror of white's,
// so every sum is from white's point of view.
#pragma once

#include "board/sq_bonus.h"
#include "eval/weights.h"

// Fills sq_bonus from the piece-square activity, king safety and pawn
// structure weights.
void build_sq_bonus(const eval_weights_record& weights);
// The same from the three weights in percent.
void build_sq_bonus_from(int activity, int king_safety, int pawn_structure);
