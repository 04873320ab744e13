#include "eval/draw_rules.h"

void draw_rules(const board_state&, const material_entry&, const pawn_entry&, int[2]) {}
void normalise_men(const board_state&, int, int men_list[men_list_size]) { men_list[0] = 0; }
bool kpkq_drawish(const int*, bool) { return false; }
bool kpkr_drawish(const int*, bool) { return false; }
