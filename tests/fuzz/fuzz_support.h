// Pieces shared by the fuzz targets. In the fuzz build (VELMOR_FUZZ) the
// engine's process exits -- fatal errors, quit, end of input -- call
// fuzz_process_exit instead of exit, which throws fuzz_exit so that the
// target ends the run and the fuzzer goes on with the next input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct board_state;

struct fuzz_exit {
  int status;
};

[[noreturn]] void fuzz_process_exit(int status);

// Stops the fuzzer with a report when a condition that must hold does not.
#define fuzz_require(condition)                                     \
  do {                                                              \
    if (!(condition)) fuzz_failure(#condition, __FILE__, __LINE__); \
  } while (0)
[[noreturn]] void fuzz_failure(const char* condition, const char* file, int line);

// The fuzz input as a NUL-terminated text in a block of exactly its size,
// so that a read past its end is caught.
std::unique_ptr<char[]> fuzz_text(const std::uint8_t* data, std::size_t size);

// The start-up of the program entry plus the piece-square tables that board
// set-up reads; standard output (the protocol lines) goes to /dev/null.
void fuzz_start_engine();

// Every derived field of an accepted board agrees with its squares: lists,
// counters, sums, keys, rights, en-passant square, and the side not to move
// is not in check.
void require_board_consistent(const board_state& board);

// Every legal move of the board is played and taken back: the board after
// each move is consistent, the board after the take-back is the one before,
// and the move's text reads back as the same move.
void require_moves_reversible(board_state& board);
