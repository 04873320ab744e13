// The main alpha-beta search below the root.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "control/search_state.h"
#include "protocol/poll.h"

constexpr int node_pv = 0;
constexpr int node_cut = 1;
constexpr int node_all = -1;

// Node-count hook, run at every node the search enters. The main thread
// polls; a worker whose stop flag is set abandons its search.
inline void count_node(int thread) {
    search_status[thread].nodes += 1;
    thread_slot_record& slot = thread_slot[thread];
    if (--slot.poll_countdown <= 0) {
        slot.poll_countdown += slot.poll_interval;
        if (thread == 0)
            poll_check(0);
        else if (slot.stop.load(std::memory_order_relaxed))
            throw search_abort{};
    }
}

inline void note_height(int height, int thread) {
    if (height > search_status[thread].seldepth) search_status[thread].seldepth = height;
}

// pv receives the node's principal variation, ended by 0.
int search_node(board_state& board, int alpha, int beta, int depth, int height, std::uint16_t* pv, int node_type,
                bool capture_extended, int thread);

// A pawn move that leaves the pawn passed on its destination.
bool passed_pawn_move(const board_state& board, int move);

// Bitbase score of the position for the side to move, or egbb_no_answer.
int bitbase_probe(const board_state& board);
