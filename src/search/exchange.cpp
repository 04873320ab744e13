/*
 * Scores every exchange as 0, reading neither board nor move.
 */
#include "search/exchange.h"

int exchange_score(const board_state&, int) { return 0; }
