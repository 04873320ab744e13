// Command-line tools beside UCI mode. argv[0] is the tool's own word
// ("perft", "eval", "bench"), the rest its arguments; each returns the exit status.
#pragma once

#include "board/perft.h"

int cli_perft(int argc, char** argv);
int cli_eval(int argc, char** argv);
int cli_bench(int argc, char** argv);

// The lines of "velmor perft DEPTH" for board: every legal move with the
// leaf count below it, then the total. The board is left as it was. With a
// stop test the count asks it as it goes; once it answers true no further
// line is printed (the moves counted whole keep theirs, the total never
// comes) and the result is false.
bool perft_divide_print(board_state& board, int depth, perft_stop_test stop = nullptr);

// A perft depth: decimal digits only, at most 1000.
bool perft_read_depth(const char* text, int& depth);

// The lines of "velmor eval" for board: keys, each term, phase, scaling and
// the score, with the evaluation set up as it stands (thread 0's tables).
void eval_report_print(const board_state& board);

// The short usage of the command line; the text ends with a newline.
extern const char cli_usage_text[];
