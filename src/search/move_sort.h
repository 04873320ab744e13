// Sorting of scored move lists, highest score first.
#pragma once

#include "board/movegen.h"

// Stable sort by score, highest first: equal scores keep their generation
// order.
void sort_moves(move_list& list);
