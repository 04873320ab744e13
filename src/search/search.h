// The main alpha-beta search below the root.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/thread_record.h"

constexpr int node_pv = 0;
constexpr int node_cut = 1;
constexpr int node_all = -1;

// pv receives the node's principal variation, ended by 0.
int search_node(board_state& board, int alpha, int beta, int depth, int height, std::uint16_t* pv, int node_type,
                bool capture_extended, int thread);

// A pawn move that leaves the pawn passed on its destination.
bool passed_pawn_move(const board_state& board, int move);

// Bitbase score of the position for the side to move, or egbb_no_answer.
int bitbase_probe(const board_state& board);
