// The UCI command loop: reads one command line and executes it, under the
// gates that keep a running search, or a held result, undisturbed.
#pragma once

#include "protocol/session.h"

// The state of the go being served.
extern session_state session;

// Takes the next line of the input queue (base/input_lines.h), waiting for
// one if none is there, and executes it; a line too long to keep is
// answered with one info string. Ends the process at end of input and on
// quit.
void command_step();

// Executes one command line (the line may be modified): blanks, tabs and
// carriage returns around it are dropped, then its first word names the
// command. command_step is this after reading the line.
void command_execute(char* line);

// Drops blanks, tabs and carriage returns from both ends of the line, in
// place; returns where the trimmed line starts.
char* command_line_trim(char* line);

// Start-up before the command loop: output stream, seed, banner, defaults, tables,
// bitbases, flags, search state, start position, and uci_poll installed as
// the search's poll.
void engine_startup();
