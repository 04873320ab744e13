// The main alpha-beta search below the root.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/bitbase_probe.h"
#include "search/hash_table.h"
#include "search/node_rules.h"
#include "search/thread_record.h"

// What a node's parent expects of it: a PV node, a cut node (expected to
// fail high) or an all node (expected to fail low).
enum node_kind : int { node_all = -1, node_pv = 0, node_cut = 1 };

// The kind a node's children are searched as: the children of a PV node
// are PV nodes, those of a cut node all nodes, and the other way round.
constexpr node_kind child_kind(node_kind kind) { return static_cast<node_kind>(-kind); }

// The search's fixed numbers, those that are not options.
constexpr int tablebase_depth_margin = 6;      // a table result is stored this much deeper than found
constexpr int hash_depth_max = 127;            // deepest depth a table entry holds
constexpr int razor_depth = 4;                 // razoring below this depth
constexpr int razor_margin_base = 261;         // razoring when the static score is below
constexpr int razor_margin_per_ply = 39;       //   beta - base - per_ply x depth
constexpr int iid_shallowest = 2;              // internal iterative deepening above this depth
constexpr int history_prune_depth = 6;         // late rarely-cutting quiet moves pruned up to here
constexpr int futility_depth = 5;              // futility pruning up to this depth
constexpr int futility_odd_depth_bonus = 100;  // added to the extended margin at odd depths
constexpr int reduction_shallowest = 2;        // late-move reductions above this depth
constexpr int reduction_first_move = 3;        //   from the fourth move searched on
constexpr int reduction_table_last = 63;       // last depth and move index of reduction_table
// An exchange losing more than this is a sacrifice, not a trade.
constexpr int exchange_loss_limit = -100;

// pv receives the node's principal variation, ended by 0.
int search_node(board_state& board, int alpha, int beta, int depth, int height, std::uint16_t* pv, node_kind type,
                bool capture_extended, search_thread_record& thread);

// A pawn move that leaves the pawn passed on its destination: no own pawn
// ahead on its file, no enemy pawn ahead on its own or a neighbouring file.
bool passed_pawn_move(const board_state& board, int move);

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
child_depth_record child_depth(board_state& board, int move, int depth, node_kind type, bool single_reply,
                               bool few_pieces, bool parent_extended);
