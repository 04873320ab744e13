// Starting a search: what is asked for, set up the same way for a go, the
// bench and the tests, then searched on every thread.
#pragma once

#include <cstdint>

#include "board/movegen.h"
#include "search/params.h"
#include "search/tablebase.h"

// A search as its caller asks for it, on the position in search_limits.board.
struct search_request {
  int depth_limit = -1;  // the last depth searched (0 searches depth 1); -1: none
  bool has_time_limit = false;
  double time_planned = 0;       // seconds
  double time_max = 0;           // seconds
  std::uint64_t node_limit = 0;  // nodes of all threads together; 0: none
  bool infinite = false;         // never stop by own limits (ponder, infinite)
  int lines = 1;                 // principal variations wanted
  bool quiet = false;            // no info or bestmove lines
  // now_real() when the request arrived, so that the set-up counts against
  // its limits; 0: the clock starts with the search.
  double start_time = 0;
  // The root moves to search, all legal in the position; null: every legal
  // move.
  const move_list* root_moves = nullptr;
  // The settings, which the caller fills from the option records.
  search_options_record options{};       // the search's, shared by every thread
  tablebase_options_record tablebase{};  // how the endgame tables are used
};

// Searches as asked on every thread and returns when the search is over
// (stopped, out of its limits, or at the last depth), the results in every
// thread's record and the statistics fresh. A root with a single legal move
// is searched to forced_move_depth at most: the move is answered quickly. A
// root the endgame tables know is searched over the moves that keep its
// result.
void search_start(const search_request& request);

// Sets up the results as a search of the request would, but with move (a
// legal move) as the only line, at depth 1 and no time, and reports it:
// an answer that needs no search, such as a book move.
void search_answer(const search_request& request, int move);
