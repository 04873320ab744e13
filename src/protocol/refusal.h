// What the engine says back about input it refuses and goes on from.
#pragma once

#include <cstddef>

// The most bytes of an unknown word (a command, an option name) and of an
// illegal move that an info string echoes back.
constexpr std::size_t echo_limit = 64;
constexpr std::size_t move_echo_limit = 16;

// Input the engine refuses and goes on from (a bad FEN, a go keyword without
// its argument): message, which ends in a newline, goes to the GUI as one
// "info string" line, and nowhere else.
void refuse_input(const char* message);
