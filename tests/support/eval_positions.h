// Shared set-up and position helpers for the evaluation tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/board.h"

// The engine as a first search finds it (engine_reset), with evaluation
// tables for every thread; every test starts this way.
void eval_test_setup();

// Stores an option value and applies the weights as a setoption does.
void eval_set_option(const char* name, const char* value);

// Every option back to its default and the engine reset (engine_reset).
void eval_restore_defaults();

// A board on the heap (the record is large), set from FEN text.
std::unique_ptr<board_state> eval_board(const std::string& fen);

// FEN text of a board (half-move clock included, full-move number 1).
std::string board_to_fen(const board_state& board);

// The colour-flipped twin: board mirrored top to bottom, colours, side to
// move, castling rights and en-passant square swapped to match.
std::string flip_fen(const std::string& fen);

// Positions (as FEN) from random legal games, deterministic for a seed.
std::vector<std::string> random_game_positions(unsigned seed, int games, int max_plies);

// Positions (as FEN) with men strewn at random, deterministic for a seed:
// the two kings anywhere, and each of the squares listed (as "a1b2..."; all
// 64 where the list is empty) holding with the chance percent a man drawn
// from men (FEN letters, repeated to weigh them), pawns never on the first
// or last rank. Only positions the board accepts are kept (fewer than
// count only if the board refuses nearly all).
std::vector<std::string> random_placements(unsigned seed, int count, int percent, const std::string& squares = "",
                                           const std::string& men = "PNBRQpnbrq");
