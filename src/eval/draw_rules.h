// Endings a king can hold: lowers the two final multipliers (sixteenths)
// that the evaluation applies to a score favouring white or black.
#pragma once

struct board_state;
struct material_entry;

// Room for 32 men and the terminating 0.
inline constexpr int men_list_size = 33;

// draw_mul starts as the material scale pair and is only ever lowered below it.
void draw_rules(const board_state& board, const material_entry& material, int draw_mul[2]);

// Lists colour's pieces (king first), its pawns, then the other colour's
// pieces and pawns, 0-terminated, seen so that colour plays up the board with
// its first pawn on files a..d.
void normalise_men(const board_state& board, int colour, int men_list[men_list_size]);

// On normalised lists [pawn side's king, pawn, other king, other piece].
bool kpkq_drawish(const int* men_list, bool other_to_move);
bool kpkr_drawish(const int* men_list, bool other_to_move);
