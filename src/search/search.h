// The main alpha-beta search below the root.
#pragma once

#include <cstdint>

#include "base/bitbase_library.h"
#include "board/board.h"
#include "eval/score.h"
#include "search/hash_table.h"
#include "search/thread_record.h"

constexpr int node_pv = 0;
constexpr int node_cut = 1;
constexpr int node_all = -1;

// The search's fixed numbers, those that are not options.
constexpr int max_search_height = 254;         // deeper, a node returns its static score
constexpr int bitbase_max_men = 5;             // the bitbases cover five men or fewer
constexpr int recogniser_max_men = 4;          // the recognised draws, four or fewer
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

// The variation of a node: its move, then the child's variation up to and
// including the 0 that ends it.
inline void copy_pv(std::uint16_t* pv, int move, const std::uint16_t* child) {
  pv[0] = static_cast<std::uint16_t>(move);
  int i = 0;
  do {
    pv[i + 1] = child[i];
  } while (child[i++] != 0);
}

// Takes a searched move's value into the node's best value, alpha, best move
// and variation; true when it reaches beta, so the remaining moves are cut.
inline bool take_move_value(int value, int move, const std::uint16_t* child, int beta, int& best, int& alpha,
                            int& best_move, std::uint16_t* pv) {
  if (value <= best) return false;
  best = value;
  copy_pv(pv, move, child);
  if (value <= alpha) return false;
  alpha = value;
  best_move = move;
  return value >= beta;
}

// The bound a node's result is for its window: lower when it beat alpha,
// upper when it stayed below beta, both (exact) inside the window.
inline int result_bound(int value, int alpha, int beta) {
  return (value > alpha ? bound_lower : 0) + (value < beta ? bound_upper : 0);
}

// pv receives the node's principal variation, ended by 0.
int search_node(board_state& board, int alpha, int beta, int depth, int height, std::uint16_t* pv, int node_type,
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
child_depth_record child_depth(board_state& board, int move, int depth, int node_type, bool single_reply,
                               bool few_pieces, bool parent_extended);

// The probe of the outside bitbases, handed over by whoever loaded them;
// nullptr while none are loaded, and the search probes nothing. Set only
// while no search runs.
extern egbb_probe_function search_bitbase_probe;

// Whether a library's result can be a score of the position: a mate in one
// ply at most, either way. No answer, and whatever a broken library returns
// beyond that, is not.
constexpr bool bitbase_value_meaningful(int value) { return value > -score_mate && value < score_mate; }

// Bitbase score of the position for the side to move, through
// search_bitbase_probe (which must be set), or egbb_no_answer when the
// library has none or returns a value that is not a score.
int bitbase_probe(const board_state& board);
