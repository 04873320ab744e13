// The UCI command loop: reads one command line and executes it, under the
// gates that keep a running search, or a held result, undisturbed.
#pragma once

#include <cstddef>
#include <cstdint>

// Written and read only by the main thread (also from inside its own search).
extern std::uint8_t searching;         // a go command is being served
extern std::uint8_t hold_bestmove;     // the report must wait for stop/ponderhit
extern std::uint8_t bestmove_pending;  // a finished search waits for stop/ponderhit

// Takes the next line of the input queue (base/input_lines.h), waiting for
// one if none is there, and executes it; a line too long to keep is
// answered with one info string. Ends the process at end of input and on
// quit.
void command_step();

// Executes one command line (the line may be modified): blanks, tabs and
// carriage returns around it are dropped, then its first word names the
// command. command_step is this after reading the line.
void command_execute(char* line);

// The most bytes of an unknown word (a command, an option name) and of an
// illegal move that an info string echoes back.
constexpr std::size_t echo_limit = 64;
constexpr std::size_t move_echo_limit = 16;

// Drops blanks, tabs and carriage returns from both ends of the line, in
// place; returns where the trimmed line starts.
char* command_line_trim(char* line);

// Input the engine refuses and goes on from (a bad FEN, a go keyword without
// its argument): message, which ends in a newline, goes to the GUI as one
// "info string" line, and nowhere else.
void refuse_input(const char* message);

// Start-up before the command loop: output stream, seed, banner, defaults, tables,
// bitbases, flags, search state, start position, and uci_poll installed as
// the search's poll.
void engine_startup();
