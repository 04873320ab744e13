// Win/draw/loss estimate of a score: what the side to move can expect from
// a position Velmor scores so, by a model fitted to Velmor's own games
// (tools/wdl/fit.py, README).
#pragma once

#include "board/board.h"

// Per mille of games won, drawn and lost; the three always sum to 1000.
struct wdl_record {
  int win = 0;
  int draw = 0;
  int loss = 0;
};

// The estimate for a score in centipawns (the search's own score, from the
// side to move's view) with material men on the board (wdl_material).
// Mate scores give 1000/0/0 or 0/0/1000.
wdl_record wdl_from_score(int score, int material);

// The estimate of a position known to be drawn: 0/1000/0.
constexpr wdl_record wdl_known_draw{0, 1000, 0};

// Material as the model counts it: pawns 1, knights and bishops 3, rooks 5,
// queens 9, both sides together.
int wdl_material(const board_state& board);
