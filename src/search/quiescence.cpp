#include "search/quiescence.h"

#include "board/attacks.h"
#include "board/exchange.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "eval/recognisers.h"
#include "search/hash_table.h"
#include "search/move_picker.h"
#include "search/params.h"

namespace {

// A bare king in a corner whose every step is covered: stalemate, since the
// side is not in check and has no other man.
bool cornered_lone_king(const board_state& board) {
  const int me = board.side_to_move;
  if (board.piece_count[me] != 1 || board.pawn_count[me] != 0) return false;
  const int k = board.piece_list[me][0];
  if (k != sq_a1 && k != sq_h1 && k != sq_a8 && k != sq_h8) return false;
  for (const int* step = king_steps; *step != 0; step++) {
    const int to = k + *step;
    const int man = board.occupant[to];
    if (man == edge_code || (man != 0 && code_has_colour(man, me))) continue;
    if (!sq_attacked_by(board, to, me ^ 1)) return false;
  }
  return true;
}

}  // namespace

int enter_quiescence(board_state& board, int alpha, int beta, int q, int height, std::uint16_t* pv,
                     search_thread_record& thread) {
  count_node(thread);
  note_height(height, thread);
  pv[0] = 0;
  if (search_draw(board)) return 0;
  return quiescence_search(board, alpha, beta, q, height, pv, thread);
}

namespace {

// Delta pruning of a capture at a null-window node not in check: when even
// the victim's full value on top of the static score and the margin stays
// at or below alpha, and the move gives no check. Pawns heading for the
// last ranks, queens and enemy pawns about to promote are always searched.
// value receives the bound the pruned move stands for.
bool delta_pruned(board_state& board, int m, int delta_base, int alpha, int& value) {
  return delta_bound(board, m, delta_base, value) && value <= alpha && !gives_check(board, m);
}

}  // namespace

int quiescence_search(board_state& board, int alpha, int beta, int q, int height, std::uint16_t* pv,
                      search_thread_record& thread) {
  // Step 1. The recognised draws of the smallest endings.
  pv[0] = 0;
  if (board.men_total <= recogniser_max_men && recognised_draw(board, thread.eval)) return 0;

  attack_info check;
  find_checkers(board, check);
  const bool in_check = check.checker_count > 0;

  // Step 2. Mate distance.
  int closed = 0;
  if (mate_distance_window(board, check, in_check, height, alpha, beta, closed)) return closed;
  const int a0 = alpha;
  const int b0 = beta;

  // Step 3. The static score of a node that may stand pat, taken before the
  // table is read: the table's cell is most often still on its way from
  // memory, and the evaluation's work hides that wait. The score is the
  // same whether or not the table then ends the node; only its time is
  // lost when it does.
  const bool may_stand_pat = !in_check && height <= max_search_height;
  const bool stalemated = may_stand_pat && cornered_lone_king(board);
  const int static_score = may_stand_pat && !stalemated ? evaluate(board, a0, b0, thread.eval) : 0;

  // Step 4. A node that will search its moves unless the table ends it
  // finds its first move, and starts loading that child's entry, before it
  // reads its own: its cell is then still on its way while the moves are
  // listed, and the two loads overlap. Where the table does end the node,
  // only the listing is lost. In check every evasion is searched (one ply
  // more of quiet checks below); otherwise the static score stands pat,
  // then captures follow, and quiet checks while the ply allows them.
  const bool stand_pat_cut = may_stand_pat && !stalemated && static_score >= b0;
  const bool searches_moves = height <= max_search_height && !stalemated && !stand_pat_cut;
  const bool null_window = b0 == a0 + 1;
  const bool delta_applies = delta_pruning && null_window && !in_check;
  int best = score_none;
  int delta_base = score_mate;
  move_picker picker;
  if (searches_moves) {
    if (in_check) {
      q += 1;
      picker_start_quiescence(picker, board, check, plan_quiescence_evasions);
    } else {
      best = static_score;
      if (static_score > a0) alpha = static_score;
      if (delta_pruning) delta_base = static_score + delta_margin;
      const int entry = q < thread.check_ply_limit ? plan_quiescence_captures : plan_quiescence_checks;
      picker_start_quiescence(picker, board, check, entry);
      if (delta_applies) picker.delta_base = delta_base;
    }
  }
  // No capture gains less than a pawn.
  const int least_delta_bound = delta_base + exchange_value[pawn_code[white]];
  // A capture delta pruning would pass over without raising best changes
  // nothing here (alpha stays put at a null window until the cut); the
  // picker drops such captures once the bound allows any.
  auto next_move = [&]() {
    if (delta_applies) {
      const int limit = alpha < best ? alpha : best;
      picker.delta_skip_limit = limit >= least_delta_bound ? limit : delta_skip_off;
    }
    return picker_next_quiescence(picker);
  };
  const int first = searches_moves ? next_move() : 0;
  int loaded = first != 0 ? prefetch_children(board, picker, first, 0) : 0;

  // Step 5. The table: any depth will do here; an exact score only ends a
  // null-window node.
  hash_entry hit;
  if (hash_probe(board.hash_key, hit)) {
    const int v = score_from_hash(hit.value, height);
    const int bound = hit.gen_bound & 3;
    if (null_window && bound == bound_exact) return v;
    if ((bound & bound_lower) && v >= b0) return v;
    if ((bound & bound_upper) && v <= a0) return v;
  }

  // Step 6. Too deep to go on: the static score. A stalemate, or a static
  // score at or above beta, ends the node at once.
  if (height > max_search_height) return evaluate(board, a0, b0, thread.eval);
  if (stalemated) return 0;
  if (stand_pat_cut) {
    hash_write(board.hash_key, 0, 0, bound_lower, score_to_hash(static_score, height), thread);
    return static_score;
  }

  // Step 7. The moves: delta pruning, then each searched after its own
  // node count and draw test.
  int best_move = 0;
  std::uint16_t child[max_search_plies];
  for (int m = first; m != 0; m = next_move()) {
    int pruned_value = 0;
    if (delta_applies && delta_pruned(board, m, delta_base, alpha, pruned_value)) {
      if (pruned_value > best) {
        best = pruned_value;
        pv[0] = 0;
      }
      continue;
    }

    // The first move's child is loading since before the table was read.
    if (m != first) loaded = prefetch_children(board, picker, m, loaded);
    undo_record undo;
    make_move(board, m, undo);
    count_node(thread);
    note_height(height + 1, thread);
    child[0] = 0;
    int value;
    if (search_draw(board))
      value = 0;
    else
      value = -quiescence_search(board, -beta, -alpha, q - 1, height + 1, child, thread);
    unmake_move(board, m, undo);

    if (take_move_value(value, m, child, beta, best, alpha, best_move, pv)) break;
  }

  // Step 8. In check without an evasion: mated. Otherwise the result goes
  // to the table at depth 0.
  if (best == score_none) return height - score_mate;
  hash_write(board.hash_key, best_move, 0, result_bound(best, a0, b0), score_to_hash(best, height), thread);
  return best;
}
