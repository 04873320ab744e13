// The main alpha-beta search below the root.
#pragma once

#include <cstdint>

#include "base/bitbase_library.h"
#include "board/board.h"
#include "search/thread_record.h"

constexpr int node_pv = 0;
constexpr int node_cut = 1;
constexpr int node_all = -1;

// The variation of a node: its move, then the child's variation up to and
// including the 0 that ends it.
inline void copy_pv(std::uint16_t* pv, int move, const std::uint16_t* child) {
    pv[0] = static_cast<std::uint16_t>(move);
    int i = 0;
    do {
        pv[i + 1] = child[i];
    } while (child[i++] != 0);
}

// pv receives the node's principal variation, ended by 0.
int search_node(board_state& board, int alpha, int beta, int depth, int height, std::uint16_t* pv, int node_type,
                bool capture_extended, int thread);

// A pawn move that leaves the pawn passed on its destination: no own pawn
// ahead on its file, no enemy pawn ahead on its own or a neighbouring file.
bool passed_pawn_move(const board_state& board, int move);

// An exchange losing more than this is a sacrifice, not a trade.
constexpr int exchange_loss_limit = -100;

// Only three men, or five with at least one piece besides the king on each
// side: a capture of a piece here decides the ending and is extended.
bool few_pieces_left(const board_state& board);

// How deep a move of a node is searched, decided before it is made, before
// any late-move reduction.
struct child_depth_record {
    int depth;              // depth - 1, or depth for an extended move
    bool capture_extended;  // an even or winning capture kept the full depth
    bool passed;            // the move makes a passed pawn (set whenever depth - 1)
};

// The extension rules of every node, the root included (a PV node whose
// parent extended nothing): parent_extended tells that the move leading
// here was itself an extended capture.
child_depth_record child_depth(board_state& board, int move, int depth, int node_type, bool single_reply,
                               bool few_pieces, bool parent_extended);

// The probe of the outside bitbases, handed over by whoever loaded them;
// nullptr while none are loaded, and the search probes nothing. Set only
// while no search runs.
extern egbb_probe_function search_bitbase_probe;

// Bitbase score of the position for the side to move, through
// search_bitbase_probe (which must be set), or egbb_no_answer.
int bitbase_probe(const board_state& board);
