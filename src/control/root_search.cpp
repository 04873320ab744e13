#include "control/root_search.h"

#include "board/attacks.h"
#include "board/make_move.h"
#include "control/report.h"
#include "control/search_state.h"
#include "control/time_manager.h"
#include "search/hash_table.h"
#include "search/move_picker.h"
#include "search/move_sort.h"
#include "search/search.h"

namespace {

void begin_move(int index, int depth, thread_record& thread) {
  root_state_record& root = thread.root;
  root.depth = depth;
  root.current_move_index = index;
}

void announce_move(int move, int index, thread_record& thread) {
  if (thread.search.index != 0) return;
  status_update(thread);
  if (thread.time >= 1.0 && !search_limits.quiet) report_current_move(move, index);
}

bool heads_earlier_line(int move, int k, const thread_record& thread) {
  for (int j = 0; j < k; ++j)
    if (thread.lines[j].pv[0] == move) return true;
  return false;
}

void set_line(pv_line_record& line, int move, int value, int bound, int depth, const std::uint16_t* child) {
  line.move = move;
  line.value = value;
  line.bound = bound;
  line.depth = depth;
  line.pv[0] = static_cast<std::uint16_t>(move);
  int i = 0;
  // The child's variation ends with no_move; a line holds at most 255 moves.
  while (i < max_pv_length - 2 && child[i] != 0) {
    line.pv[i + 1] = child[i];
    ++i;
  }
  line.pv[i + 1] = 0;
}

}  // namespace

void pv_to_hash(const std::uint16_t* pv, board_state& board, search_thread_record& writer) {
  undo_record undo[max_pv_length];
  int made = 0;
  while (made < max_pv_length && pv[made] != no_move && pv[made] != null_move) {
    make_move(board, pv[made], undo[made]);
    ++made;
  }
  while (made > 0) {
    --made;
    unmake_move(board, pv[made], undo[made]);
    hash_write(board.hash_key, pv[made], hash_depth_hint, 0, -score_mate, writer);
  }
}

static int root_search(move_list& list, board_state& board, int alpha, int beta, int d, thread_record& thread,
                       bool windowed) {
  search_thread_record& counters = thread.search;
  const int k = thread.pv_index;
  pv_line_record& line = thread.lines[k];

  // Step 1. The root counts as a node but never polls (its moves' searches
  // will); the first line of a depth starts every move's score afresh.
  ++counters.nodes;
  counters.poll_countdown -= 1;
  if (k == 0)
    for (int i = 0; i < list.count; ++i) list.scores[i] = score_none;
  int best = score_none;
  int a = alpha;
  const bool single_reply = list.count == 1 && in_check(board);
  const bool few_pieces = few_pieces_left(board);
  std::uint16_t child[max_pv_length];

  for (int i = 0; i < list.count; ++i) {
    // Step 2. A move already heading a better line is not searched again;
    // the others get the depth the node rules give them.
    const int m = list.moves[i];
    if (k > 0 && heads_earlier_line(m, k, thread)) continue;
    begin_move(i, d, thread);
    announce_move(m, i, thread);
    const child_depth_record rule = child_depth(board, m, d, node_pv, single_reply, few_pieces, false);
    const int nd = rule.depth;
    const bool capture_extended = rule.capture_extended;
    // Step 3. Principal variation search: the full window for the first
    // move (for every move without windowing), a null window for the rest,
    // and the full window again for one that beats alpha, which then leads.
    undo_record undo;
    make_move(board, m, undo);
    child[0] = 0;
    int v;
    if (!windowed || best == score_none) {
      v = -search_node(board, -beta, -a, nd, 1, child, node_pv, capture_extended, counters);
    } else {
      v = -search_node(board, -a - 1, -a, nd, 1, child, node_cut, capture_extended, counters);
      if (v <= a) {
        unmake_move(board, m, undo);
        list.scores[i] = static_cast<std::int16_t>(alpha);
        if (v > best) best = v;
        continue;
      }
      if (thread.search.index == 0) time_best_changed();
      announce_move(m, i, thread);
      child[0] = 0;
      v = -search_node(board, -beta, -a, nd, 1, child, node_pv, capture_extended, counters);
    }
    unmake_move(board, m, undo);

    // Step 4. The move's score for the next order, and a new best move's
    // line with its bound, reported as it comes.
    list.scores[i] = static_cast<std::int16_t>(v > a ? (v < beta ? v : beta) : alpha);
    if (v > best) {
      if (best == score_none) {
        set_line(line, m, v, v >= beta ? bound_lower_line : (v > a ? bound_exact_line : bound_upper_line), d, child);
      } else if (v <= a) {
        best = v;
        continue;
      } else {
        set_line(line, m, v, v < beta ? bound_exact_line : bound_lower_line, d, child);
      }
      report_pv(thread);
      if (thread.search.index == 0) time_best_line(k, d, v);
      best = v;
      if (windowed && v > a) a = v;
      if (v >= beta && (windowed || v > alpha)) break;
    }
  }
  // Step 5. The list in its new order; an exact line's moves go to the
  // table as hints.
  sort_moves(list);
  if (alpha < best && best < beta) pv_to_hash(line.pv, board, counters);
  return best;
}

int root_search_window(move_list& list, board_state& board, int alpha, int beta, int depth, thread_record& thread) {
  return root_search(list, board, alpha, beta, depth, thread, true);
}

int root_search_full(move_list& list, board_state& board, int alpha, int beta, int depth, thread_record& thread) {
  return root_search(list, board, alpha, beta, depth, thread, false);
}
