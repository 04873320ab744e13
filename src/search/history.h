// One thread's move-ordering memory: killers by height, and by history_index
// the history score and the count of cuts a quiet move made against the
// times it was tried. Written at the nodes of that thread's search only.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/movegen.h"
#include "board/occupancy.h"

constexpr int history_size = 768;

// A history score reaching this halves every score of the table, so that
// old successes fade and the sum with order_quiet stays in 16 bits.
constexpr int history_halving_score = 16384;
// A try count above this halves the move's tries and hits: the ratio then
// follows recent searches, and hits x ratio_full stays far inside an int.
constexpr int cut_tries_most = 16383;

struct ordering_record {
  std::uint16_t killers[max_search_plies][2];
  std::uint16_t history[history_size];
  std::uint16_t cut_hits[history_size];
  std::uint16_t cut_tries[history_size];
};

// Piece kind of the man on the origin times 64 plus the destination (0..63).
inline int history_index(const board_state& board, int move) {
  return history_row(code_to_kind[board.occupant[mv_from(move)]]) + (move & 63);
}

// A move that is neither a promotion nor en passant and lands on an empty
// square (castling included), judged on the board before the move.
inline bool move_is_quiet(const board_state& board, int move) {
  return (move & 0x8000) == 0 && victim_on_to(board, move) == 0;
}

// Empties the memory: no killers, no history, every cut count at 1 of 1.
void ordering_reset(ordering_record& memory);

// After the move loop of a node, on the board before any of its moves: a
// quiet best move becomes the height's first killer and gains depth x depth
// of history.
void record_best_move(const board_state& board, int move, int depth, int height, ordering_record& memory);

// After a cut by cut_move: one try for every quiet move searched before it
// (searched, in order), one try and one hit for cut_move if quiet.
void record_cut(const board_state& board, const std::uint16_t* searched, int searched_count, int cut_move,
                ordering_record& memory);
