#include "search/move_picker.h"

#include <array>
#include <cstring>

#include "board/exchange.h"
#include "board/move_text.h"
#include "board/occupancy.h"
#include "search/move_sort.h"

namespace {

// A pawn taking a pawn: capture_rank(pawn, pawn).
constexpr int order_en_passant = 5;

// The quiet moves without history are copied in runs of this many.
constexpr int quiet_run = 8;
constexpr std::array<std::int16_t, quiet_run> unscored_scores = [] {
  std::array<std::int16_t, quiet_run> t{};
  for (std::int16_t& s : t) s = order_quiet;
  return t;
}();

// The capture stages' list: captures and promotions in capture order (the
// generator scores them), en passant among them at its own order.
void list_capture_stage(move_list& list, const board_state& board) {
  list.count = 0;
  list_captures(board, list);
  // Most positions have no en-passant square: no call to find none.
  if (board.ep_target != 0) {
    const int captures = list.count;
    list_en_passant(board, list);
    for (int i = captures; i < list.count; i++) list.scores[i] = order_en_passant;
  }
  // A quarter of the capture lists hold one move or none: no call for them.
  if (list.count >= 2) sort_moves(list);
}

// keeps_king_safe for a capture or promotion, without its call for the
// common man whose leaving uncovers nothing: one on no line through his
// king, or on a line whose ray from the king holds no enemy slider that
// moves along it. En passant empties a second square and takes the full
// test.
inline bool capture_keeps_king_safe(board_state& board, int move) {
  const int from = mv_from(move);
  const int me = board.side_to_move;
  const int k = board.piece_list[me][0];
  if (from != k && !mv_is_en_passant(move) && !pin_possible(board, from, k, me ^ 1)) return true;
  return keeps_king_safe(board, move);
}

inline bool is_under_promotion(int move) { return mv_is_promotion(move) && !mv_is_queen_promotion(move); }

// Whether a capture-stage move needs the exchange test: a queen promotion
// onto an empty square, or a plain capture of a cheaper man. Read from the
// move's capture order, which holds both men's ranks (a promotion onto an
// empty square orders below 0; a pawn's capture, promoting or not, never
// takes a cheaper man), so that neither square is looked up.
constexpr int lowest_capture_order = -4;   // quiet_promotion_rank(knight)
constexpr int highest_capture_order = 35;  // capture_rank(king, pawn), for any board
inline constexpr std::array<bool, highest_capture_order - lowest_capture_order + 1> exchange_test_by_order = [] {
  std::array<bool, highest_capture_order - lowest_capture_order + 1> t{};
  for (int order = lowest_capture_order; order <= highest_capture_order; ++order) {
    if (order < 0) {
      t[order - lowest_capture_order] = true;
      continue;
    }
    // capture_rank: 6 x the victim's list rank, then 5 - the mover's.
    const int victim = kind_to_code[2 * (order / 6)];
    const int mover = kind_to_code[2 * (5 - order % 6)];
    t[order - lowest_capture_order] = exchange_value[victim] < exchange_value[mover];
  }
  return t;
}();
static_assert(capture_rank(white_king, white_pawn) == highest_capture_order &&
              quiet_promotion_rank(white_knight) == lowest_capture_order);
inline bool needs_exchange_test(int order) { return exchange_test_by_order[order - lowest_capture_order]; }

// A capture that delta pruning would pass over with a bound of at most
// limit; whether it would also fail the exchange or legality test does not
// matter, as either way it is not searched and leaves the node's bound.
inline bool delta_skipped(board_state& board, int move, int base, int limit) {
  int value = 0;
  return delta_bound(board, move, base, value) && value <= limit && !gives_check(board, move);
}

}  // namespace

int capture_order(const board_state& board, int move) {
  if (mv_is_en_passant(move)) return order_en_passant;
  int victim = board.occupant[mv_to(move)];
  if (victim == 0) return quiet_promotion_rank(mv_promo_code(move));
  return capture_rank(victim, board.occupant[mv_from(move)]);
}

void picker_start(move_picker& p, board_state& board, const attack_info& check, int height, int hash_move,
                  const ordering_record& memory) {
  p.hash_move = hash_move;
  p.killer1 = memory.killers[height][0];
  p.killer2 = memory.killers[height][1];
  p.board = &board;
  p.check = &check;
  p.next = 0;
  p.bad_count = 0;
  p.delta_base = 0;
  p.delta_skip_limit = delta_skip_off;
  if (check.checker_count > 0) {
    list_evasions(board, p.list, check);
    score_moves(p.list, board, height, hash_move, memory);
    sort_moves(p.list);
    p.list_stage = stage_evasions;
    p.stage_index = plan_main_evasions;
  } else {
    p.list.count = 0;
    p.list_stage = stage_evasions;
    p.stage_index = plan_main;
  }
}

void picker_start_quiescence(move_picker& p, board_state& board, const attack_info& check, int entry) {
  p.hash_move = 0;
  p.killer1 = p.killer2 = 0;
  p.board = &board;
  p.check = &check;
  p.next = 0;
  p.bad_count = 0;
  p.list.count = 0;
  p.list_stage = stage_evasions;
  p.stage_index = entry;
  p.delta_base = 0;
  p.delta_skip_limit = delta_skip_off;
}

int picker_next_staged(move_picker& p, const ordering_record& memory) {
  board_state& board = *p.board;
  for (;;) {
    // Hand out the next move of the current list that passes the list's
    // own test (legality, exchange, duplicates of earlier stages).
    const int count = p.list_stage == stage_bad_captures ? p.bad_count : p.list.count;
    while (p.next < count) {
      switch (p.list_stage) {
        case stage_evasions: return p.list.moves[p.next++];
        case stage_hash: {
          int m = p.list.moves[p.next++];
          if (hash_move_ok(board, m) && keeps_king_safe(board, m)) return m;
          break;
        }
        case stage_captures: {
          const int order = p.list.scores[p.next];
          int m = p.list.moves[p.next++];
          if (m == p.hash_move) break;
          if (mv_is_en_passant(m)) {
            if (keeps_king_safe(board, m)) return m;
            break;
          }
          if (is_under_promotion(m) || (needs_exchange_test(order) && !exchange_at_least(board, m, 0))) {
            p.bad_captures[p.bad_count++] = static_cast<std::uint16_t>(m);
            break;
          }
          if (capture_keeps_king_safe(board, m)) return m;
          break;
        }
        case stage_bad_captures: {
          int m = p.bad_captures[p.next++];
          if (capture_keeps_king_safe(board, m)) return m;
          break;
        }
        case stage_killers: {
          int m = p.list.moves[p.next++];
          if (m == p.hash_move) break;
          if (killer_move_ok(board, m) && keeps_king_safe(board, m)) return m;
          break;
        }
        case stage_quiets: {
          int m = p.list.moves[p.next++];
          if (m == p.hash_move || m == p.killer1 || m == p.killer2) break;
          if (quiet_keeps_king_safe(board, m, p.pinned)) return m;
          break;
        }
        default: return 0;
      }
    }
    // The current list is used up: the next stage makes its own.
    p.next = 0;
    switch (stage_plan[p.stage_index++]) {
      case stage_hash:
        p.list.count = 0;
        if (p.hash_move != 0) {
          p.list.moves[0] = static_cast<std::uint16_t>(p.hash_move);
          p.list.count = 1;
        }
        p.list_stage = stage_hash;
        break;
      case stage_captures:
        list_capture_stage(p.list, board);
        p.bad_count = 0;
        p.list_stage = stage_captures;
        break;
      case stage_bad_captures: p.list_stage = stage_bad_captures; break;
      case stage_killers:
        p.list.count = 0;
        if (p.killer1 != 0) p.list.moves[p.list.count++] = static_cast<std::uint16_t>(p.killer1);
        if (p.killer2 != 0) p.list.moves[p.list.count++] = static_cast<std::uint16_t>(p.killer2);
        p.list_stage = stage_killers;
        break;
      case stage_quiets: {
        p.list.count = 0;
        list_quiets(board, p.list);
        // Moves without history score lowest and end the list in their
        // own order; often half of them or more, they are set apart while
        // scoring (each move written to both parts, only its own part
        // moving on), and only the others are sorted. The generator gave
        // each move its history row; a move's score is read before any
        // is written over it, as scored never passes i.
        const std::uint16_t* history = memory.history;
        const int count = p.list.count;
        move16 unscored[max_moves + quiet_run];
        int scored = 0;
        int unscored_count = 0;
        for (int i = 0; i < count; i++) {
          const move16 m = p.list.moves[i];
          const int h = history[p.list.scores[i] + (m & 63)];
          p.list.moves[scored] = m;
          p.list.scores[scored] = static_cast<std::int16_t>(h + order_quiet);
          unscored[unscored_count] = m;
          scored += h != 0;
          unscored_count += h == 0;
        }
        p.list.count = scored;
        sort_moves(p.list);
        // Appended in runs of quiet_run, into the list's slack past the
        // end, which keeps the copy free of a branch on its exact length.
        static_assert(quiet_run <= move_list_slack);
        for (int i = 0; i < unscored_count; i += quiet_run) {
          std::memcpy(p.list.moves + scored + i, unscored + i, sizeof(move16) * quiet_run);
          std::memcpy(p.list.scores + scored + i, unscored_scores.data(), sizeof(std::int16_t) * quiet_run);
        }
        p.list.count = count;
        p.pinned = pinned_men(board, board.side_to_move);
        p.list_stage = stage_quiets;
        break;
      }
      default:
        p.stage_index--;  // stay at the end
        p.list.count = 0;
        p.bad_count = 0;
        return 0;
    }
  }
}

int picker_next_quiescence(move_picker& p) {
  board_state& board = *p.board;
  for (;;) {
    // Hand out the next move of the current list that passes the list's
    // own test (exchange, legality, delta pruning without effect). Before
    // the first stage the list is empty.
    const int count = p.list.count;
    if (p.list_stage == stage_q_captures) {
      while (p.next < count) {
        const int order = p.list.scores[p.next];
        const int m = p.list.moves[p.next++];
        if (is_under_promotion(m)) continue;
        if (p.delta_skip_limit != delta_skip_off && delta_skipped(board, m, p.delta_base, p.delta_skip_limit)) continue;
        if (!mv_is_en_passant(m) && needs_exchange_test(order) && !exchange_at_least(board, m, 0)) continue;
        if (capture_keeps_king_safe(board, m)) return m;
      }
    } else if (p.list_stage == stage_q_checks) {
      while (p.next < count) {
        const int m = p.list.moves[p.next++];
        if (!exchange_at_least(board, m, 0)) continue;
        if (keeps_king_safe(board, m)) return m;
      }
    } else if (p.next < count) {
      return p.list.moves[p.next++];  // an evasion, legal as listed
    }
    // The current list is used up: the next stage makes its own.
    p.next = 0;
    const int stage = stage_plan[p.stage_index++];
    if (stage == stage_q_captures) {
      list_capture_stage(p.list, board);
      p.list_stage = stage_q_captures;
    } else if (stage == stage_q_checks) {
      p.list.count = 0;
      list_quiet_checks(board, p.list);
      p.list_stage = stage_q_checks;
    } else if (stage == stage_q_evasions) {
      list_evasions(board, p.list, *p.check);
      for (int i = 0; i < p.list.count; i++) {
        const int m = p.list.moves[i];
        const bool quiet = !mv_is_special(m) && board.occupant[mv_to(m)] == 0;
        p.list.scores[i] = static_cast<std::int16_t>(quiet ? order_quiet : capture_order(board, m));
      }
      sort_moves(p.list);
      p.list_stage = stage_q_evasions;
    } else {
      p.stage_index--;  // stay at the end
      p.list.count = 0;
      return 0;
    }
  }
}

int picker_quiet_ratio(const move_picker& p, int move, const ordering_record& memory) {
  if (p.list_stage != stage_quiets) return ratio_full;
  const int i = history_index(*p.board, move);
  return memory.cut_hits[i] * ratio_full / memory.cut_tries[i];
}

bool picker_quiet_ratio_below(const move_picker& p, int move, int limit, const ordering_record& memory) {
  if (p.list_stage != stage_quiets) return ratio_full < limit;
  const int i = history_index(*p.board, move);
  // hits x full / tries rounds down, and tries > 0, so the quotient is
  // below limit exactly when hits x full is below limit x tries.
  return memory.cut_hits[i] * ratio_full < limit * memory.cut_tries[i];
}

void score_moves(move_list& list, const board_state& board, int height, int hash_move, const ordering_record& memory) {
  const int k1 = memory.killers[height][0];
  const int k2 = memory.killers[height][1];
  for (int i = 0; i < list.count; i++) {
    const int m = list.moves[i];
    int score;
    if (m == hash_move) {
      score = order_hash_move;
    } else if (mv_is_promotion(m) || mv_is_en_passant(m) || victim_on_to(board, m) != 0) {
      if (mv_is_en_passant(m)) {
        score = order_good_capture + 5;
      } else {
        const int order = capture_order(board, m);
        const int victim = board.occupant[mv_to(m)];
        if (is_under_promotion(m))
          score = order + order_bad_capture;
        else if (mv_is_promotion(m) && victim != 0)
          score = order + order_good_capture;
        else if (victim != 0 && exchange_value[victim] >= exchange_value[board.occupant[mv_from(m)]])
          score = order + order_good_capture;
        else
          score = order + (exchange_at_least(board, m, 0) ? order_good_capture : order_bad_capture);
      }
    } else if (m == k1) {
      score = order_killer1;
    } else if (m == k2) {
      score = order_killer2;
    } else {
      score = memory.history[history_index(board, m)] + order_quiet;
    }
    list.scores[i] = static_cast<std::int16_t>(score);
  }
}
