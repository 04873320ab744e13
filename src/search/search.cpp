#include "search/search.h"

#include "board/attacks.h"
#include "board/exchange.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "eval/recognisers.h"
#include "search/bitbase_probe.h"
#include "search/hash_table.h"
#include "search/move_picker.h"
#include "search/params.h"
#include "search/quiescence.h"
#include "search/tablebase.h"

namespace {

inline int non_king_pieces(const board_state& board, int colour) { return board.piece_count[colour] - 1; }

}  // namespace

bool few_pieces_left(const board_state& board) {
  const int piece_men = board.piece_count[white] + board.piece_count[black];
  return piece_men == 3 || (piece_men == 5 && board.piece_count[white] >= 2 && board.piece_count[black] >= 2);
}

namespace {

// The rules of child_depth, in a form the compiler can inline into the move
// loop of search_node, which runs them for every move.
inline child_depth_record depth_rule(board_state& board, int move, int depth, node_kind type, bool single_reply,
                                     bool few_pieces, bool parent_extended) {
  const int victim = victim_on_to(board, move);
  const bool capture = victim != 0;
  // Extensions: a capture of a piece into a bare ending, the only reply to
  // a check, a check that is not a losing sacrifice at a cut node.
  if (type != node_cut && capture && !code_is_pawn(victim) && few_pieces) return {depth, false, false};
  if (single_reply) return {depth, false, false};
  if (gives_check(board, move) && !(type == node_cut && !exchange_at_least(board, move, exchange_loss_limit)))
    return {depth, false, false};
  // A new passed pawn, and a capture that does not lose, keep the depth
  // too, but not at a cut node; a capture only once in a row.
  const bool passed = passed_pawn_move(board, move);
  if (type != node_cut && passed) return {depth, false, true};
  if (type != node_cut && capture && !parent_extended && exchange_at_least(board, move, exchange_loss_limit))
    return {depth, true, false};
  return {depth - 1, false, passed};
}

}  // namespace

child_depth_record child_depth(board_state& board, int move, int depth, node_kind type, bool single_reply,
                               bool few_pieces, bool parent_extended) {
  return depth_rule(board, move, depth, type, single_reply, few_pieces, parent_extended);
}

bool passed_pawn_move(const board_state& board, int move) {
  const int from = mv_from(move);
  if (!code_is_pawn(board.occupant[from])) return false;
  const int me = board.side_to_move;
  const int to = mv_to(move);
  const int file = sq_file(to);
  const int ahead = rset_above[rel_rank(to, me)];
  if (board.pawn_ranks[me][file] & ahead) return false;
  const int enemy =
      board.pawn_ranks[me ^ 1][file - 1] | board.pawn_ranks[me ^ 1][file] | board.pawn_ranks[me ^ 1][file + 1];
  return (rset_flip[enemy] & ahead) == 0;
}

namespace {

// Step 1 of a node: at the horizon the quiescence search takes over, with
// quiet checks for one ply more below a PV node.
inline int horizon_search(board_state& board, int alpha, int beta, int height, std::uint16_t* pv, node_kind type,
                          search_thread_record& thread) {
  thread.check_ply_limit = type == node_pv ? -thread.check_plies : 1 - thread.check_plies;
  return enter_quiescence(board, alpha, beta, 0, height, pv, thread);
}

// search_node for a child: one at the horizon goes straight to the
// quiescence search, without the frame and the saved registers of a whole
// node, which its parent's move loop would otherwise set up for every leaf.
inline int search_child(board_state& board, int alpha, int beta, int depth, int height, std::uint16_t* pv,
                        node_kind type, bool capture_extended, search_thread_record& thread) {
  if (depth <= 0) return horizon_search(board, alpha, beta, height, pv, type, thread);
  return search_node(board, alpha, beta, depth, height, pv, type, capture_extended, thread);
}

struct node_result {
  bool done;
  int value;
};

// After a null move failed high: the node's own moves at reduced depth.
// Ends the node (table, killers, history) when the cut is confirmed.
node_result verification_search(board_state& board, int alpha0, int beta0, int depth, int height, std::uint16_t* pv,
                                const attack_info& check, int hash_move, search_thread_record& thread) {
  count_node(thread);
  pv[0] = 0;
  note_height(height, thread);
  const int vd = depth - verification_reduction;
  move_picker picker;
  picker_start(picker, board, check, height, hash_move, thread.ordering);
  int alpha = alpha0;
  int best = score_none;
  int best_move = 0;
  std::uint16_t child[max_search_plies];
  for (int m; (m = picker_next(picker, thread.ordering)) != 0;) {
    int nd = vd - 1;
    if (gives_check(board, m) && exchange_at_least(board, m, exchange_loss_limit)) nd = vd;
    undo_record undo;
    make_move(board, m, undo);
    hash_prefetch(board.hash_key);
    const int v = -search_child(board, -beta0, -alpha, nd, height + 1, child, node_all, false, thread);
    unmake_move(board, m, undo);
    if (take_move_value(v, m, child, beta0, best, alpha, best_move, pv)) break;
  }
  if (best == score_none) best = 0;
  if (best < beta0) return {false, 0};
  if (best_move != 0 && move_is_quiet(board, best_move)) {
    record_best_move(board, best_move, depth, height, thread.ordering);
    const std::uint16_t searched[1] = {static_cast<std::uint16_t>(best_move)};
    record_cut(board, searched, 1, best_move, thread.ordering);
  }
  hash_write(board.hash_key, best_move, depth, result_bound(best, alpha0, beta0), score_to_hash(best, height), thread);
  return {true, best};
}

}  // namespace

namespace {

// Step 3 of a node, first part: the Syzygy tables, asked only where the
// caller found the node due (no castling rights, few enough men, the
// fifty-move counter just reset, enough depth). A win or loss is a bound
// (a mate may be better or worse still), a draw exact: true with the value
// to return when that bound ends the node, which goes to the table as
// well; otherwise value and bound tell what the node's result must respect.
bool tablebase_result(board_state& board, int alpha, int beta, int depth, int height, search_thread_record& thread,
                      int& value, int& bound) {
  int wdl;
  if (!tablebase_wdl(board, wdl)) return false;
  tablebase_hits[thread.index].hits += 1;
  if (wdl == 1 || wdl == -1) wdl = tablebase_options.fifty_move_rule ? 0 : 2 * wdl;
  value = wdl > 0   ? score_from_hash(tablebase_win_value, height)
          : wdl < 0 ? score_from_hash(-tablebase_win_value, height)
                    : 0;
  bound = wdl > 0 ? bound_lower : wdl < 0 ? bound_upper : bound_exact;
  if (bound == bound_exact || (bound == bound_lower && value >= beta) || (bound == bound_upper && value <= alpha)) {
    const int stored_depth =
        depth + tablebase_depth_margin < hash_depth_max ? depth + tablebase_depth_margin : hash_depth_max;
    hash_write(board.hash_key, 0, stored_depth, bound, score_to_hash(value, height), thread);
    return true;
  }
  return false;
}

// Step 3 of a node, second part: the outside bitbases, where the rule allows a probe
// (at five men only up to two thirds of the iteration depth; short of that
// height only after a capture or a pawn move). The caller has checked that
// a probe is installed and at most five men are left. True with the value
// to return when the bitbases know the position.
bool bitbase_result(board_state& board, const attack_info& check, bool in_check, int height,
                    search_thread_record& thread, int& value) {
  const int limit = (2 * thread.depth) / 3;
  if (board.men_total == bitbase_max_men && height > limit) return false;
  if (height < limit && board.recapture_sq == 0 && !code_is_pawn(board.last_mover)) return false;
  const int r = bitbase_probe(board);
  if (r == egbb_no_answer) return false;
  // A lost position in check without an evasion is mated here; any other
  // result is seen from this height, as a table score.
  if (r < 0 && in_check && !has_evasion(board, check))
    value = height - score_mate;
  else
    value = score_from_hash(r, height);
  return true;
}

// Step 6: whether a table entry ends a non-PV node. A mate bound counts
// whatever its depth, as the bound alone.
bool table_cutoff(const hash_entry& hit, int depth, int height, int alpha0, int beta0, int& value) {
  int bound = hit.gen_bound & 3;
  bool counts = hit.depth >= depth;
  if (!counts) {
    if (hit.value < -score_mate_band && (bound & bound_upper)) {
      counts = true;
      bound = bound_upper;
    } else if (hit.value > score_mate_band && (bound & bound_lower)) {
      counts = true;
      bound = bound_lower;
    }
  }
  if (!counts) return false;
  value = score_from_hash(hit.value, height);
  if (bound == bound_exact) return true;
  if ((bound & bound_lower) && value >= beta0) return true;
  return (bound & bound_upper) && value <= alpha0;
}

// Step 8: the null move, for a non-PV node not in check whose side has a
// piece and whose beta is no mate score. A table entry that already failed
// low deep enough vetoes it, and so does, in fail-high mode, a static score
// below beta. A null move that still fails high is verified by the node's
// own moves, or ends the node with a score no better than the mate band.
node_result null_move_search(board_state& board, int alpha0, int beta0, int depth, int height, std::uint16_t* pv,
                             node_kind type, const attack_info& check, bool have_hit, const hash_entry& hit,
                             int hash_move, search_thread_record& thread) {
  const int me = board.side_to_move;
  const int r = null_reduction;
  const bool vetoed = have_hit && (hit.gen_bound & bound_upper) && hit.depth >= depth - r - 1 &&
                      score_from_hash(hit.value, height) < beta0;
  if (vetoed) return {false, 0};
  if (null_move_fail_high && depth > r + 1 && evaluate(board, alpha0, beta0, thread.eval) < beta0) return {false, 0};

  std::uint16_t child[max_search_plies];
  null_undo saved;
  make_null(board, saved);
  const int v =
      -search_child(board, -beta0, 1 - beta0, depth - r - 1, height + 1, child, child_kind(type), false, thread);
  unmake_null(board, saved);
  if (v < beta0) return {false, 0};

  if (verification_enabled && depth > verification_reduction &&
      !(verification_endgame && non_king_pieces(board, me) > 2)) {
    const node_result verified = verification_search(board, alpha0, beta0, depth, height, pv, check, hash_move, thread);
    if (!verified.done) pv[0] = 0;
    return verified;
  }
  const int capped = v < score_mate_band ? v : score_mate_band;
  hash_write(board.hash_key, 0, depth, result_bound(capped, alpha0, beta0), score_to_hash(capped, height), thread);
  return {true, capped};
}

}  // namespace

int search_node(board_state& board, int alpha, int beta, int depth, int height, std::uint16_t* pv, node_kind type,
                bool capture_extended, search_thread_record& thread) {
  // Step 1. Horizon.
  if (depth <= 0) return horizon_search(board, alpha, beta, height, pv, type, thread);

  // Step 2. The node counts; a fifty-move or repetition draw ends it.
  count_node(thread);
  pv[0] = 0;
  note_height(height, thread);
  if (search_draw(board)) return 0;

  // Step 3. The Syzygy tables first, where they know the position; a
  // bound that does not end a PV node still bounds its result.
  int tablebase_value = 0;
  int tablebase_bound = 0;
  if (board.men_total <= tablebase_probe_men && board.halfmove_clock == 0 && board.castle_rights == 0 &&
      depth >= tablebase_options.probe_depth) {
    if (tablebase_result(board, alpha, beta, depth, height, thread, tablebase_value, tablebase_bound))
      return tablebase_value;
  }

  // The checkers are found here only for the steps before the table that
  // may ask for them (a bitbase probe, a window below a mate in two);
  // otherwise after the table, which ends many nodes without them.
  const int me = board.side_to_move;
  const bool bitbase_due =
      search_bitbase_probe != nullptr && board.men_total <= bitbase_max_men && tablebase_bound == 0;
  if (type != node_pv) tablebase_bound = 0;
  const bool checkers_first = bitbase_due || alpha < mate_window_deepest(height);
  attack_info check;
  if (checkers_first) find_checkers(board, check);

  // Step 3, then the bitbases; step 4, when they gave no answer, the recognised
  // draws of the smallest endings.
  if (bitbase_due) {
    int value = 0;
    if (bitbase_result(board, check, check.checker_count > 0, height, thread, value)) return value;
  }
  if (board.men_total <= recogniser_max_men && recognised_draw(board, thread.eval)) return 0;

  // Step 5. Mate distance: no line from here can beat a mate already found
  // nearer the root.
  int closed = 0;
  if (mate_distance_window(board, check, checkers_first && check.checker_count > 0, height, alpha, beta, closed))
    return closed;
  const int alpha0 = alpha;
  const int beta0 = beta;

  // Step 6. Transposition table: its move leads the ordering; its score
  // ends a non-PV node when deep enough and on the right side of the window.
  int hash_move = 0;
  hash_entry hit;
  const bool have_hit = hash_probe(board.hash_key, hit);
  if (have_hit) {
    hash_move = hit.move;
    int value = 0;
    if (type != node_pv && table_cutoff(hit, depth, height, alpha0, beta0, value)) return value;
  }
  // The entries of the positions searched first, after a null move and
  // after the table move, start loading while the steps before them run.
  if (null_move_enabled && type != node_pv && depth > 1) hash_prefetch(key_after_null(board));
  if (hash_move != 0) hash_prefetch(key_after_move(board, hash_move));

  // Step 7. Too deep to go on: the static score.
  if (height > max_search_height) return evaluate(board, alpha0, beta0, thread.eval);
  if (!checkers_first) find_checkers(board, check);
  const bool in_check = check.checker_count > 0;

  std::uint16_t child[max_search_plies];

  // Step 8. Null move.
  if (null_move_enabled && type != node_pv && depth > 1 && !in_check && beta0 >= -score_mate_band &&
      beta0 <= score_mate_band && non_king_pieces(board, me) >= 1) {
    const node_result null_result =
        null_move_search(board, alpha0, beta0, depth, height, pv, type, check, have_hit, hit, hash_move, thread);
    if (null_result.done) return null_result.value;
  }

  // Step 9. Razoring: near the horizon, without a table move, a static
  // score far below beta is checked by the quiescence search alone.
  if (type != node_pv && !in_check && hash_move == 0 && depth < razor_depth) {
    const int t = beta0 - razor_margin_per_ply * depth - razor_margin_base;
    if (evaluate(board, t - 1, t, thread.eval) < t) {
      thread.check_ply_limit = 1 - thread.check_plies;
      const int q = enter_quiescence(board, t - 1, t, 0, height, pv, thread);
      if (q < t) return q;
    }
  }

  // Step 10. Internal iterative deepening: a PV node without a table move
  // finds one by a search at half depth (again with an open alpha if it
  // failed low).
  if (type == node_pv && depth > iid_shallowest && hash_move == 0) {
    const int d = depth / 2;
    int v = search_node(board, alpha0, beta0, d, height, child, node_pv, false, thread);
    if (v <= alpha0) search_node(board, -score_mate, beta0, d, height, child, node_pv, false, thread);
    hash_move = child[0];
  }

  // Step 11. The moves, in the picker's order.
  move_picker picker;
  picker_start(picker, board, check, height, hash_move, thread.ordering);
  const bool single_reply = in_check && picker.list.count == 1;
  const bool reductions_allowed = depth > reduction_shallowest;
  const bool shallow = !in_check && depth <= history_prune_depth;
  const bool few_pieces = few_pieces_left(board);
  const int history_limit = (2 * history_threshold) / (depth + depth % 2);

  int best = score_none;
  int best_move = 0;
  int futility_value = 0;
  bool futility_known = false;
  bool quiet_considered = false;
  std::uint16_t searched[max_moves];
  int searched_count = 0;
  int loaded = 0;

  for (int m; (m = picker_next(picker, thread.ordering)) != 0;) {
    const bool quiet = move_is_quiet(board, m);

    // Step 11a. Extensions.
    const child_depth_record child_rule = depth_rule(board, m, depth, type, single_reply, few_pieces, capture_extended);
    const int nd = child_rule.depth;
    const bool cx = child_rule.capture_extended;
    const bool passed = child_rule.passed;

    // Step 11b. Pruning of unextended moves: late quiet moves that
    // rarely cut, near the horizon; quiet moves whose static score plus
    // the futility margin cannot reach alpha.
    if (nd < depth) {
      if (type != node_pv && shallow && searched_count > depth && !passed &&
          picker_quiet_ratio_below(picker, m, history_limit, thread.ordering))
        continue;
      if (futility_pruning && type != node_pv && !in_check && depth <= futility_depth && quiet && !passed) {
        if (!futility_known) {
          const int margin =
              depth == 1 ? futility_margin : extended_futility_margin + futility_odd_depth_bonus * (depth % 2);
          futility_value = evaluate(board, alpha - margin, alpha, thread.eval) + margin;
          futility_known = true;
        }
        if (futility_value <= alpha) {
          if (futility_value > best) {
            best = futility_value;
            pv[0] = 0;
          }
          continue;
        }
      }
    }

    // Step 11c. Late-move reduction, from the first quiet move on.
    int r = 0;
    if (history_reductions && !in_check && nd < depth && reductions_allowed && searched_count >= reduction_first_move &&
        !passed) {
      if (quiet_considered || quiet) {
        r = reduction_table[depth < reduction_table_last ? depth : reduction_table_last]
                           [searched_count < reduction_table_last ? searched_count : reduction_table_last];
        quiet_considered = true;
      }
    }

    // Step 11d. Principal variation search: the first move of a PV node
    // with the full window, the others with a null window first; a
    // reduced move that beats the bound is searched again unreduced.
    // The child's table entry starts loading once the move is sure to be
    // searched (the key costs about what the move's make does, and the
    // pruning above passes over many moves), and the next move's while
    // this child is searched.
    loaded = prefetch_children(board, picker, m, loaded);
    undo_record undo;
    make_move(board, m, undo);
    int v;
    if (type != node_pv || best == score_none) {
      v = -search_child(board, -beta0, -alpha, nd - r, height + 1, child, child_kind(type), cx, thread);
      if (r > 0 && v >= beta0)
        v = -search_child(board, -beta0, -alpha, nd, height + 1, child, child_kind(type), cx, thread);
    } else {
      v = -search_child(board, -alpha - 1, -alpha, nd - r, height + 1, child, node_cut, cx, thread);
      if (v > alpha && r > 0) {
        v = -search_child(board, -beta0, -alpha, nd - r, height + 1, child, node_pv, cx, thread);
        if (v >= beta0) v = -search_child(board, -beta0, -alpha, nd, height + 1, child, node_pv, cx, thread);
      } else if (v > alpha) {
        v = -search_child(board, -beta0, -alpha, nd, height + 1, child, node_pv, cx, thread);
      }
    }
    unmake_move(board, m, undo);
    searched[searched_count++] = static_cast<std::uint16_t>(m);

    if (take_move_value(v, m, child, beta0, best, alpha, best_move, pv)) break;
    // A cut node whose first move did not cut is an all node after all.
    if (type == node_cut) type = node_all;
  }

  // Step 12. No move: mate or stalemate. Otherwise the result goes to the
  // ordering memory and the table.
  if (searched_count == 0 && best == score_none) return in_check ? height - score_mate : 0;
  if (tablebase_bound == bound_lower && best < tablebase_value) best = tablebase_value;
  if (tablebase_bound == bound_upper && best > tablebase_value) best = tablebase_value;
  if (best_move != 0 && move_is_quiet(board, best_move)) {
    record_best_move(board, best_move, depth, height, thread.ordering);
    if (best >= beta0) record_cut(board, searched, searched_count, best_move, thread.ordering);
  }
  hash_write(board.hash_key, best_move, depth, result_bound(best, alpha0, beta0), score_to_hash(best, height), thread);
  return best;
}
