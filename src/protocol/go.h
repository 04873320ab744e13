// The go command: its arguments, the depth and time limits they give, and
// the run of one search from wake-up to best-move report.
#pragma once

#include <cstdint>

#include "control/time_manager.h"
#include "protocol/session.h"

struct board_state;
struct move_list;

// Root moves a go may list after searchmoves; more are ignored.
constexpr int max_searchmoves = 256;

// What one go line asked for. Times are seconds. A clock that was given
// keeps its own flag apart from its value, so that a negative clock (a
// manager's report after a small overrun) is not mistaken for "no clock".
struct go_arguments {
  bool has_wtime = false;
  bool has_btime = false;
  bool has_winc = false;
  bool has_binc = false;
  bool has_movetime = false;
  double wtime = -1.0;
  double btime = -1.0;
  double winc = -1.0;
  double binc = -1.0;
  double movetime = -1.0;
  int depth = -1;
  int mate = -1;
  int movestogo = -1;
  bool infinite = false;
  bool ponder = false;
  bool has_nodes = false;
  std::int64_t nodes = 0;
  // The words after searchmoves, up to the next keyword: each points into
  // the line and runs to its next blank or its end.
  int searchmove_count = 0;
  const char* searchmoves[max_searchmoves] = {};
};

// Splits the line at blanks, skips its first word and reads the keywords.
// Returns false when a keyword that takes a number lacks one: it is the
// last token (args then holds every keyword before it), or the token after
// it does not begin with a number (that keyword alone is dropped, with its
// token, and the rest is read).
bool parse_go_arguments(const char* line, go_arguments& args);

// Depth limit from the arguments and the "Search Depth" option value
// (time_depth_limit); -1 means none.
int go_depth_limit(const go_arguments& args, int search_depth_option);

// What the arguments give the side to move (0 white, 1 black) as its
// clock: its own time and increment, or a move time; the "Search Time"
// option value in seconds (0: off) replaces both by a move time. Ponder
// and the reserve in seconds ("Move Overhead") are the options'.
time_clock_record go_clock(const go_arguments& args, int side, int search_time_option, bool ponder_option,
                           double move_overhead);

// The time limits of the go for the side to move: time_allocate of its
// go_clock.
time_allocation go_time_limits(const go_arguments& args, int side, int search_time_option, bool ponder_option,
                               double move_overhead);

// Keeps in list only the moves that one of the texts names (coordinate
// text as parse_move_text reads it, for board). When no text names a move
// of the list, the list stays whole. Returns the moves kept.
int root_moves_restrict(move_list& list, const board_state& board, const char* const* texts, int count);

// The node limit of a go (time_node_limit): 0 for none.
std::uint64_t go_node_limit(const go_arguments& args);

// Runs one go line from start to end: reads its arguments, answers from the
// book or searches, and reports the best move unless ponder or infinite
// holds it back; returns when the search is over. started is the
// now_real() reading when the line was read: the time limits run from there.
// The command loop's session receives the flags of the go and its playing
// level (inactive at full strength and for analysis).
void run_go_command(char* line, double started, session_state& session);

// True when the endgame tables, the bitbases or the recognisers know the
// position as a draw. The tables' probe walks captures on the board and
// gives it back unchanged.
bool root_known_draw(board_state& board);
