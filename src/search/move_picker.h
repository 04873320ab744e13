// Move ordering: the staged move picker and the scoring of whole lists,
// from the thread's ordering memory.
#pragma once

#include <cstdint>

#include "board/attacks.h"
#include "board/board.h"
#include "board/movegen.h"
#include "board/occupancy.h"
#include "eval/score.h"
#include "search/history.h"

// The stages a picker walks through. The picker's list is always the list
// of one stage, and that stage decides the test a move of it must pass.
enum stage_code : int {
  stage_evasions,  // main search in check: every evasion, scored and sorted at the start
  stage_hash,
  stage_captures,
  stage_bad_captures,
  stage_killers,
  stage_quiets,
  stage_q_evasions,  // quiescence stages
  stage_q_captures,
  stage_q_checks,  // quiet checks
  stage_end,
};

// The stage plan walked by every picker, from one of the entry points below.
// The main search in check starts with its evasions listed already, so its
// plan holds only the end.
inline constexpr stage_code stage_plan[] = {
    // main search in check (plan_main_evasions)
    stage_end,
    // main search (plan_main)
    stage_hash, stage_captures, stage_killers, stage_quiets, stage_bad_captures, stage_end,
    // quiescence in check, with quiet checks, captures only
    stage_q_evasions, stage_end, stage_q_captures, stage_q_checks, stage_end, stage_q_captures, stage_end};

// Entry points into stage_plan.
constexpr int plan_main_evasions = 0;
constexpr int plan_main = 1;
constexpr int plan_quiescence_evasions = 7;
constexpr int plan_quiescence_checks = 9;
constexpr int plan_quiescence_captures = 12;
static_assert(stage_plan[plan_main - 1] == stage_end && stage_plan[plan_quiescence_evasions - 1] == stage_end &&
              stage_plan[plan_quiescence_checks - 1] == stage_end &&
              stage_plan[plan_quiescence_captures - 1] == stage_end);

constexpr int ratio_full = 16384;  // quiet_ratio of a move with no cut history

// Ordering scores.
constexpr int order_hash_move = 32766;
constexpr int order_good_capture = 4000;
constexpr int order_bad_capture = -28000;
constexpr int order_killer1 = 4;
constexpr int order_killer2 = 2;
constexpr int order_quiet = -24000;

struct move_picker {
  int hash_move;
  int killer1;
  int killer2;
  int stage_index;        // the next entry of stage_plan
  stage_code list_stage;  // the stage whose list is being handed out
  int next;
  board_state* board;
  const attack_info* check;  // the node's own, which outlives the picker
  // Quiescence at a null window: a capture that delta pruning would pass
  // over with a bound of at most delta_skip_limit (delta_bound on top of
  // delta_base) changes nothing, so the capture stage drops it before its
  // exchange and legality tests. delta_skip_off where nothing is dropped.
  int delta_base;
  int delta_skip_limit;
  move_list list;
  int bad_count;
  // The side to move's men pinned to its king, found as the quiet stage
  // starts: its many moves are then tested for legality from the set.
  std::uint64_t pinned;
  std::uint16_t bad_captures[256];
};

// Relative ranks on the 16 x 16 board, from the mover's side.
constexpr int relative_second_rank = 5;
constexpr int relative_seventh_rank = 10;

// A delta_skip_limit below every bound: no capture is dropped.
constexpr int delta_skip_off = 2 * score_none;

// Delta pruning's view of a capture (en passant included) by the side to
// move: false for a capture that is always searched (a pawn arriving on
// the seventh or last rank, a queen or a pawn on its own second rank
// taken); else true, with value the bound the capture stands for when
// pruned, the victim's full value on top of base.
inline bool delta_bound(const board_state& board, int move, int base, int& value) {
  const int me = board.side_to_move;
  const int to = mv_to(move);
  if (code_is_pawn(board.occupant[mv_from(move)]) && rel_rank(to, me) >= relative_seventh_rank) return false;
  int victim_sq = to;
  int victim = victim_on_to(board, move);
  if (mv_is_en_passant(move)) {
    victim_sq = en_passant_pair(to);
    victim = pawn_code[me ^ 1];
  }
  const bool queen = code_is_queen(victim);
  const bool advanced_pawn = code_is_pawn(victim) && rel_rank(victim_sq, me) <= relative_second_rank;
  if (queen || advanced_pawn) return false;
  value = base + exchange_value[victim];
  return true;
}

// Sets up a main-search picker. In check, the evasions are generated, scored
// and sorted at once.
void picker_start(move_picker& picker, board_state& board, const attack_info& check, int height, int hash_move,
                  const ordering_record& memory);

// Sets up a quiescence picker at the given stage_plan entry. Both keep a
// reference to check, which must stay in place while the picker is used.
void picker_start_quiescence(move_picker& picker, board_state& board, const attack_info& check, int entry);

// keeps_king_safe for a quiet move, castling included, with the mover's
// pinned men known: a pinned man stays safe only moving along his pin.
[[gnu::always_inline]] inline bool quiet_keeps_king_safe(board_state& board, int move, std::uint64_t pinned) {
  const int me = board.side_to_move;
  const int from = mv_from(move);
  const int to = mv_to(move);
  const int k = board.piece_list[me][0];
  if (from == k) return !sq_attacked_by(board, to, me ^ 1);
  if ((pinned & sq_set[from]) == 0) return true;
  return delta_line_step[k - to + delta_offset] == delta_line_step[k - from + delta_offset];
}

// picker_next for every stage but a quiet move's hand-out, and for the end
// of the quiet stage.
int picker_next_staged(move_picker& picker, const ordering_record& memory);

// Next move to search, or 0 when the node has no more: picker_next for a
// picker set up by picker_start, picker_next_quiescence for one set up by
// picker_start_quiescence. The quiet stage hands out most of the moves
// searched, each in a few steps; those are taken inline, without the call
// and the frame of the whole stage machine. Always inline, so that a change
// elsewhere cannot tip the compiler's weighing into a call here (measured
// with a call forced: no faster, up to 2% slower).
[[gnu::always_inline]] inline int picker_next(move_picker& picker, const ordering_record& memory) {
  if (picker.list_stage == stage_quiets) {
    while (picker.next < picker.list.count) {
      const int m = picker.list.moves[picker.next++];
      if (m == picker.hash_move || m == picker.killer1 || m == picker.killer2) continue;
      if (quiet_keeps_king_safe(*picker.board, m, picker.pinned)) return m;
    }
  }
  return picker_next_staged(picker, memory);
}
int picker_next_quiescence(move_picker& picker);

// The quiet ratio of the move picker_next handed out last (on the board it
// was handed out for, before any ordering memory changed): how often, out of
// ratio_full, the move cut when tried, for a move of the quiet stage; every
// other move counts ratio_full. Computed on demand, as few moves need it.
int picker_quiet_ratio(const move_picker& picker, int move, const ordering_record& memory);
// Whether picker_quiet_ratio(picker, move, memory) < limit (limit at most
// 2 x ratio_full), without its division.
bool picker_quiet_ratio_below(const move_picker& picker, int move, int limit, const ordering_record& memory);

// Ordering scores for every move of the list: the table's move first, then
// winning and even captures, killers, history, losing captures.
void score_moves(move_list& list, const board_state& board, int height, int hash_move, const ordering_record& memory);

// MVV/LVA of a capture (0..29), en passant 5, quiet promotion order - 5.
int capture_order(const board_state& board, int move);
