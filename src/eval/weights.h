// The evaluation's settings as the user chose them: group weights in percent
// (100 = as designed) and the lazy-evaluation switch and margins. Filled by
// the protocol from its option table, which holds the defaults; applied by
// eval_apply_weights.
#pragma once

struct eval_weights_record {
  int material;  // percent, 0..400, like every weight below
  int piece_activity;
  int piece_square_activity;
  int king_safety;
  int pawn_structure;
  int passed_pawns;
  bool lazy_eval;
  int lazy_margin;           // 0..900
  int lazy_mobility_margin;  // 0..900
  int exchange_bonus;        // 0..100, like the two below
  int king_pawn_bonus;
  int rook_pawn_penalty;
};

// A weight in percent as a multiplier in 256ths, rounded to nearest.
constexpr int percent_to_weight(int percent) { return (percent * 256 + 50) / 100; }

// Applies every weight: the evaluation's own, the material and pawn tables'
// and the piece-square table. Cached material and pawn entries carry the
// weights they were made with: every thread's tables must be emptied after
// (eval_tables_clear). Boards keep the piece-square sums of the old table
// until board_refresh_pst. Only while no search runs.
void eval_apply_weights(const eval_weights_record& weights);
