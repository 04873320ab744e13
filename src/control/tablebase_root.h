// The root in the endgame tables: which root moves keep the best result the
// tables promise, and the true result the reports show.
#pragma once

#include "board/board.h"
#include "board/movegen.h"

// What the tables said of the root position of the current search.
struct root_tablebase_record {
  bool active = false;  // the root was ranked by the tables
  int value = 0;        // its true result as a score (a table win, 0, a table loss)
};

extern root_tablebase_record root_tablebase;

// A root move's result as the tables give it, for the mover.
struct root_move_rank {
  int outcome;  // 4 win, 3 cursed win, 2 draw, 1 blessed loss, 0 loss
  int plies;    // to the next zeroing move on the best line (0 for a draw)
};

// The rank of a move from its opponent's DTZ after it (child_dtz, the mover
// winning when negative), whether it reset the fifty-move counter and the
// counter before it, with the fifty-move rule or without (cursed wins then
// count as wins, blessed losses as losses). A pure function: the rule as a
// table.
root_move_rank root_rank_of(int child_dtz, bool zeroing, int halfmove_clock, bool fifty_move_rule);

// Whether rank a is better for the mover than b: the better outcome; of
// two wins the nearer zeroing move, of two losses the further one.
bool root_rank_better(const root_move_rank& a, const root_move_rank& b);

// Resets root_tablebase, then, when the tables know the root (no castling
// rights, few enough men), keeps in list only the moves whose result is the
// best one: of winning moves those that reach the zeroing move soonest (so
// the win is converted within the fifty-move rule), of losing ones those
// that resist longest, every drawing move of a drawn root. With no DTZ the
// WDL values alone rank the moves. The list keeps its order; the board
// comes back unchanged. Run while no search runs.
void root_tablebase_rank(board_state& board, move_list& list);

// The score a report shows for a root line scored value: the true result
// when the tables ranked the root, unless value is a mate score of the
// winning side (kept, as a real mate is the better news).
int root_tablebase_report_value(int value);
