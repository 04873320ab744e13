#include "eval/recognisers.h"

bool recognised_draw(const board_state&, int) { return false; }
bool pawn_ending_draw(int, int, int, bool) { return false; }
