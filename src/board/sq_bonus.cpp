/*
 * Storage for the table, all zeros until the evaluation fills it.
 */
#include "board/sq_bonus.h"

sq_bonus_pair sq_bonus[12][64];
