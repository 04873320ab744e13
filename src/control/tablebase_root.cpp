/*
 * Ranks the root's legal moves by endgame table probes and cuts the move list down to those that
 * share the best rank. The ranking plays each move on the board, probes the position after it,
 * takes the move back and turns the answer into an outcome and a ply count. The result is left in
 * root_tablebase, which the report function reads later, so the ranking has to run before scores
 * are reported.
 */
#include "control/tablebase_root.h"

#include "board/make_move.h"
#include "eval/score.h"
#include "search/tablebase.h"

root_tablebase_record root_tablebase;

namespace {

constexpr int outcome_win = 4, outcome_cursed = 3, outcome_draw = 2, outcome_blessed = 1, outcome_loss = 0;
// The fifty-move rule: the zeroing move must come by this ply of the counter.
constexpr int fifty_move_plies = 100;

// Cursed wins and blessed losses score 0 like a draw.
int outcome_score(int outcome) {
  if (outcome == outcome_win) return tablebase_win_value;
  if (outcome == outcome_loss) return -tablebase_win_value;
  return 0;
}

bool is_zeroing(const board_state& board, int move) {
  return victim_on_to(board, move) != code_empty || mv_is_en_passant(move) ||
         code_is_pawn(board.occupant[mv_from(move)]);
}

}  // namespace

root_move_rank root_rank_of(int child_dtz, bool zeroing, int halfmove_clock, bool fifty_move_rule) {
  root_move_rank rank{outcome_draw, 0};
  if (child_dtz == 0) return rank;
  const int distance = child_dtz < 0 ? -child_dtz : child_dtz;
  // The counter the opponent faces, and whether the zeroing move still comes
  // in time from there.
  const int counter = zeroing ? 0 : halfmove_clock + 1;
  // With the clock at 60, a quiet move and child_dtz -39 give 61 + 39 = 100, still a win; -40
  // gives 101, a cursed win.
  const bool in_time = distance <= fifty_move_plies && counter + distance <= fifty_move_plies;
  if (child_dtz < 0) {
    rank.outcome = in_time || !fifty_move_rule ? outcome_win : outcome_cursed;
    rank.plies = zeroing ? 1 : distance + 1;
  } else {
    rank.outcome = in_time || !fifty_move_rule ? outcome_loss : outcome_blessed;
    rank.plies = distance;
  }
  return rank;
}

bool root_rank_better(const root_move_rank& a, const root_move_rank& b) {
  if (a.outcome != b.outcome) return a.outcome > b.outcome;
  if (a.outcome == outcome_win || a.outcome == outcome_cursed) return a.plies < b.plies;
  if (a.outcome == outcome_loss || a.outcome == outcome_blessed) return a.plies > b.plies;
  return false;
}

void root_tablebase_rank(board_state& board, move_list& list) {
  // Reset before the early return, so a root that is not ranked leaves active false and reported
  // scores pass through unchanged.
  root_tablebase = root_tablebase_record{};
  if (list.count == 0 || board.castle_rights != 0 || board.men_total > tablebase_probe_men) return;

  // Each move's rank by DTZ, or when a DTZ is missing by WDL alone (the
  // counter then taken as reset).
  root_move_rank ranks[max_moves];
  bool by_dtz = true;
  // One failed DTZ probe sends every move to the WDL pass, so the two kinds of rank are never
  // compared. If WDL fails too, the list stays whole.
  for (int pass = 0; pass < 2; ++pass) {
    bool complete = true;
    for (int i = 0; i < list.count && complete; ++i) {
      const int m = list.moves[i];
      // Read before make_move, since the test needs the board with the man still on its from
      // square.
      const bool zeroing = is_zeroing(board, m);
      const int clock = board.halfmove_clock;
      undo_record undo;
      make_move(board, m, undo);
      int child = 0;
      if (by_dtz) {
        complete = tablebase_dtz(board, child);
      } else {
        int wdl = 0;
        complete = tablebase_wdl(board, wdl);
        // With the counter at 0, distance 1 is in time and 101 is not. Moves of equal WDL tie and
        // are all kept.
        child = wdl == 2    ? 1
                : wdl == 1  ? fifty_move_plies + 1
                : wdl == -1 ? -(fifty_move_plies + 1)
                : wdl == -2 ? -1
                            : 0;
      }
      unmake_move(board, m, undo);
      if (complete)
        ranks[i] = root_rank_of(child, by_dtz ? zeroing : true, by_dtz ? clock : 0, tablebase_options.fifty_move_rule);
    }
    if (complete) break;
    if (!by_dtz) return;
    by_dtz = false;
  }

  // The best rank, then the moves that reach it, in their order.
  root_move_rank best = ranks[0];
  for (int i = 1; i < list.count; ++i)
    if (root_rank_better(ranks[i], best)) best = ranks[i];
  int kept = 0;
  for (int i = 0; i < list.count; ++i) {
    // Neither better means a tie. As kept never exceeds i, compacting in place overwrites no
    // unread entry.
    if (root_rank_better(best, ranks[i])) continue;
    list.moves[kept] = list.moves[i];
    list.scores[kept] = list.scores[i];
    ++kept;
  }
  list.count = kept;
  root_tablebase.active = true;
  root_tablebase.value = outcome_score(best.outcome);
}

int root_tablebase_report_value(int value) {
  if (!root_tablebase.active) return value;
  if (root_tablebase.value > 0 && value > score_mate_band) return value;
  if (root_tablebase.value < 0 && value < -score_mate_band) return value;
  return root_tablebase.value;
}
