// Iterative deepening: one loop that every search thread runs on the root,
// depth after depth, each line under the aspiration window rule. The main
// thread searches every line asked for, reports, and applies the stopping
// rules; a worker searches the best line alone until it is stopped.
#pragma once

#include "control/search_state.h"
#include "eval/score.h"

// Aspiration window of one principal variation. delta is the widening step,
// one per search: it only grows.
struct search_window {
  int alpha = -score_mate;
  int beta = score_mate;
};

// Decides what a line searched with window w and ending with value v asks
// for. Returns true when the line is done (w then holds the window for the
// next search of this line: v -/+ delta around an exact value, unchanged
// after an exact mate score); false when it must be searched again with the
// widened w and delta doubled. A mate score that is only a bound opens its
// side to the mate score (delta doubles all the same); a side that cannot
// widen any more ends the line as it stands.
bool window_update(search_window& w, int& delta, int value);

// Keeps a window inside the mate scores, so that repeated widening can never
// leave the 16-bit score range.
void window_clamp(search_window& w);

// The thread's iterative deepening on search_limits' root; returns when the
// search is over, stopped or aborted, with the thread's statistics fresh.
void iterate(thread_record& thread);
