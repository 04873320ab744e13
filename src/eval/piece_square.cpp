/*
 * Fills the global bonus table from small file and rank profiles. White's six kinds are computed
 * and weighted for all squares first; the black kinds are then derived from the finished white
 * ones, so the two passes cannot be merged. Sums taken before a rebuild keep the old values.
 */
#include "eval/piece_square.h"

#include "board/types.h"

namespace {
// Steps by file a to h or rank 1 to 8, seen from white; the factors in build_sq_bonus_from turn
// them into centipawns.
constexpr int prof_pawn_files[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int prof_knight_centre[8] = {-4, -2, 0, 1, 1, 0, -2, -4};
constexpr int prof_knight_advance[8] = {-2, -1, 0, 1, 2, 3, 2, 1};
constexpr int prof_bishop_centre[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int prof_rook_files[8] = {-2, -1, 0, 1, 1, 0, -1, -2};
constexpr int prof_queen_centre[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int prof_king_centre[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int prof_king_files[8] = {3, 4, 2, 0, 0, 2, 4, 3};
constexpr int prof_king_ranks[8] = {1, 0, -2, -3, -4, -5, -6, -7};

// Division, not a shift: negative bonuses must truncate toward zero.
int scaled(int value, int weight) { return value * weight / 256; }
}  // namespace

void build_sq_bonus_from(int activity, int king_safety, int pawn_structure) {
  const int w_activity = percent_to_weight(activity);
  const int w_king = percent_to_weight(king_safety);
  const int w_pawn = percent_to_weight(pawn_structure);
  for (auto& kind : sq_bonus)
    for (auto& entry : kind) entry = {0, 0};
  for (int s = 0; s < 64; ++s) {
    const int f = s & 7, r = s >> 3;
    int opening[6] = {}, endgame[6] = {};  // pawn, knight, bishop, rook, queen, king

    opening[0] = 5 * prof_pawn_files[f];
    // Only the d and e pawns gain by rank: d4 gets 5 + 20 = 25, d3 and d5 15.
    if (f == 3 || f == 4) opening[0] += r == 2 ? 10 : r == 3 ? 20 : r == 4 ? 10 : 0;

    opening[1] = 5 * prof_knight_centre[f] + 5 * prof_knight_centre[r] + 5 * prof_knight_advance[r];
    // The far corners, where a knight is easily trapped: -20 - 20 + 5 - 100 = -135.
    if (s == 56 || s == 63) opening[1] -= 100;
    endgame[1] = 5 * prof_knight_centre[f] + 5 * prof_knight_centre[r];

    opening[2] = 2 * (prof_bishop_centre[f] + prof_bishop_centre[r]);
    if (f == r || f + r == 7) opening[2] += 4;
    if (r == 0) opening[2] -= 10;
    endgame[2] = 3 * (prof_bishop_centre[f] + prof_bishop_centre[r]);

    opening[3] = 3 * prof_rook_files[f];

    opening[4] = r == 0 ? -5 : 0;
    endgame[4] = 4 * (prof_queen_centre[f] + prof_queen_centre[r]);

    // Favours a castled king: g1 gets 40 + 10 = 50, e1 only 10, e4 -30.
    opening[5] = 10 * prof_king_files[f] + 10 * prof_king_ranks[r];
    endgame[5] = 12 * (prof_king_centre[f] + prof_king_centre[r]);

    opening[0] = scaled(opening[0], w_pawn);
    opening[5] = scaled(opening[5], w_king);
    for (int p = 1; p <= 4; ++p) {
      opening[p] = scaled(opening[p], w_activity);
      endgame[p] = scaled(endgame[p], w_activity);
    }
    // The endgame king is an active piece, so it follows the activity weight, not king safety.
    endgame[5] = scaled(endgame[5], w_activity);

    for (int p = 0; p < 6; ++p)
      sq_bonus[2 * p][s] = {static_cast<std::int16_t>(opening[p]), static_cast<std::int16_t>(endgame[p])};
  }
  for (int p = 0; p < 6; ++p)
    for (int s = 0; s < 64; ++s) {
      // s ^ 56 flips the rank and keeps the file: black's e5 (36) takes white's e4 (28).
      const sq_bonus_pair w = sq_bonus[2 * p][s ^ 56];
      sq_bonus[2 * p + 1][s] = {static_cast<std::int16_t>(-w.opening), static_cast<std::int16_t>(-w.endgame)};
    }
}

void build_sq_bonus(const eval_weights_record& weights) {
  build_sq_bonus_from(weights.piece_square_activity, weights.king_safety, weights.pawn_structure);
}
