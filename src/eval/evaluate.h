// Static evaluation in centipawns for the side to move.
#pragma once

#include "eval/table_handles.h"
#include "eval/weights.h"

struct board_state;

extern int piece_weight;
extern int king_weight;
extern int passer_weight;
extern bool lazy_eval;
extern int lazy_margin;
extern int lazy_mobility_margin;

// The piece activity, king safety and passed pawn weights and the lazy
// evaluation settings. Runs after the piece-square set-up.
void eval_setup(const eval_weights_record& weights);

// alpha and beta only allow the two early exits when a rough score is far
// outside the window; the score, lazy or not, lies within -29744..29744.
// Touches only the thread's own tables (allocated): material, pawns and
// the score cache.
int evaluate(const board_state& board, int alpha, int beta, const eval_tables& tables);

// The terms of one evaluation, opening and endgame, white minus black, each
// after its weight; for people who tune or debug.
struct eval_breakdown {
  int material[2];
  int piece_square[2];
  int pawns[2];
  int tempo[2];
  int patterns[2];
  int king_safety[2];
  int passed_pawns[2];
  int pieces[2];
  int phase;
  int draw_mul[2];
  int exit_step;  // 0 full evaluation, 2 drawn by the multipliers, 5 or 8 lazy exit
  int score;      // for the side to move, as evaluate returns it
};

// evaluate, also filling the breakdown.
int evaluate_explained(const board_state& board, int alpha, int beta, const eval_tables& tables, eval_breakdown& terms);
