#include "eval/evaluate.h"

int piece_weight = 256;
int king_weight = 256;
int passer_weight = 256;
bool lazy_eval = true;
int lazy_margin = 200;
int lazy_mobility_margin = 125;

void eval_setup() {}
int evaluate(const board_state&, int, int, int) { return 0; }
int king_shelter(const board_state&, int, int) { return 0; }
