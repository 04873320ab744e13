#include "search/move_order.h"

#include <array>
#include <cstring>
#include <limits>

#include "board/exchange.h"
#include "board/move_text.h"

ordering_record ordering[max_threads];

namespace {

enum list_kinds {
  kind_evasions = 1,
  kind_hash = 3,
  kind_captures = 4,
  kind_bad_captures = 5,
  kind_killers = 6,
  kind_quiets = 7,
  kind_q_evasions = 8,
  kind_q_captures = 9,
  kind_q_checks = 10,
};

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
  const int captures = list.count;
  list_en_passant(board, list);
  for (int i = captures; i < list.count; i++) list.scores[i] = order_en_passant;
  sort_moves(list);
}

inline bool is_under_promotion(int move) { return mv_is_promotion(move) && !mv_is_queen_promotion(move); }

// Whether a capture-stage move needs the exchange test: a queen promotion
// onto an empty square, or a plain capture of a cheaper man.
inline bool needs_exchange_test(const board_state& board, int move) {
  int victim = board.occupant[mv_to(move)];
  if (victim == 0) return true;
  if (mv_is_promotion(move)) return false;
  return exchange_value[victim] < exchange_value[board.occupant[mv_from(move)]];
}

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

namespace {

// Lists up to this long are sorted by counting ranks: a fixed amount of
// work with no branch on the scores, where insertion mispredicts about
// once per move (most capture lists hold two to five moves). Lists up to
// the shorter length take the cheaper half of the work. A list of 16-bit
// scores is read whole, past its count, so the lanes must fit the slack.
constexpr int rank_sort_lanes = 8;
constexpr int rank_sort_short_lanes = 4;

// Scores or ranks side by side, compared and added lane by lane (vector
// instructions where the machine has them).
using score_lanes = std::int16_t __attribute__((vector_size(2 * rank_sort_lanes)));
using short_score_lanes = std::int16_t __attribute__((vector_size(2 * rank_sort_short_lanes)));

// A move's place in the sorted list is the number of moves before it in
// that order: those with a higher score, and those of an equal score
// generated earlier. Lanes past the count hold the lowest score: they are
// neither higher than a real score nor earlier than one, so they stay out
// of every real rank, and rank at the count or beyond themselves (inside
// the list's entries, as the lanes are no more than move_list_slack).
template <typename vector>
void rank_sort(move_list& list) {
  constexpr int lanes = sizeof(vector) / sizeof(std::int16_t);
  vector lane;
  for (int i = 0; i < lanes; i++) lane[i] = static_cast<std::int16_t>(i);
  vector scores;
  std::memcpy(&scores, list.scores, sizeof scores);
  const vector real = lane < static_cast<std::int16_t>(list.count);
  scores = real ? scores : std::numeric_limits<std::int16_t>::min();
  move16 moves[lanes];
  std::memcpy(moves, list.moves, sizeof moves);
  vector rank = {};
  for (int j = 0; j < lanes; j++) {
    const vector other = scores[j] - vector{};
    rank -= (other > scores) | ((other == scores) & (lane > static_cast<std::int16_t>(j)));
  }
  // Every lane is written, so that no branch depends on the count.
  for (int i = 0; i < lanes; i++) {
    list.moves[rank[i]] = moves[i];
    list.scores[rank[i]] = scores[i];
  }
}

// Longer lists, up to rank_sort_longest (quiet lists hold some thirty
// moves), count ranks by keys: the score, then the index inverted, so that
// equal scores rank by generation and the rank is the number of higher
// keys alone. Four 32-bit keys to a vector; a list takes the shortest of
// the runs of rank_key_run, twice, three and four times that many lanes
// that holds it, so that the loops over the lanes have fixed lengths.
constexpr int rank_sort_longest = 64;
constexpr int rank_key_lanes = 4;
constexpr int rank_key_run = 16;

using key_lanes = std::int32_t __attribute__((vector_size(4 * rank_key_lanes)));
using score_quad = std::int16_t __attribute__((vector_size(2 * rank_key_lanes)));

// Lanes past the count hold the lowest key, below every real one: they
// stay out of every real rank and all rank at the count (inside the
// list's entries, as rank_sort_longest is below max_moves).
template <int lanes>
void rank_sort_keys(move_list& list) {
  static_assert(lanes % rank_key_lanes == 0 && lanes <= rank_sort_longest && rank_sort_longest < max_moves);
  constexpr int blocks = lanes / rank_key_lanes;
  const int count = list.count;
  const key_lanes lane = {0, 1, 2, 3};
  key_lanes key[blocks];
  key_lanes rank[blocks];
  for (int b = 0; b < blocks; b++) {
    score_quad score;
    std::memcpy(&score, list.scores + b * rank_key_lanes, sizeof score);
    const key_lanes index = lane + b * rank_key_lanes;
    const key_lanes k = __builtin_convertvector(score, key_lanes) * rank_sort_longest + (rank_sort_longest - 1 - index);
    key[b] = index < count ? k : std::numeric_limits<std::int32_t>::min();
    rank[b] = key_lanes{};
  }
  std::int32_t key_of[lanes];
  std::memcpy(key_of, key, sizeof key_of);
  move16 moves[lanes];
  std::int16_t scores[lanes];
  std::memcpy(moves, list.moves, sizeof moves);
  std::memcpy(scores, list.scores, sizeof scores);
  for (int j = 0; j < count; j++) {
    const key_lanes other = key_of[j] - key_lanes{};
    for (int b = 0; b < blocks; b++) rank[b] -= other > key[b];
  }
  for (int b = 0; b < blocks; b++)
    for (int i = 0; i < rank_key_lanes; i++) {
      list.moves[rank[b][i]] = moves[b * rank_key_lanes + i];
      list.scores[rank[b][i]] = scores[b * rank_key_lanes + i];
    }
}

// Insertion, highest score first; a move passes only strictly lower
// scores, so equal scores keep their generation order.
void insertion_sort(move_list& list) {
  for (int i = 1; i < list.count; i++) {
    std::uint16_t m = list.moves[i];
    std::int16_t s = list.scores[i];
    int j = i;
    while (j > 0 && list.scores[j - 1] < s) {
      list.moves[j] = list.moves[j - 1];
      list.scores[j] = list.scores[j - 1];
      j--;
    }
    list.moves[j] = m;
    list.scores[j] = s;
  }
}


// Ranks by the length of the list, without the split below.
void sort_by_length(move_list& list) {
  if (list.count <= rank_sort_short_lanes)
    rank_sort<short_score_lanes>(list);
  else if (list.count <= rank_sort_lanes)
    rank_sort<score_lanes>(list);
  else if (list.count <= rank_key_run)
    rank_sort_keys<rank_key_run>(list);
  else if (list.count <= 2 * rank_key_run)
    rank_sort_keys<2 * rank_key_run>(list);
  else if (list.count <= 3 * rank_key_run)
    rank_sort_keys<3 * rank_key_run>(list);
  else if (list.count <= 4 * rank_key_run)
    rank_sort_keys<4 * rank_key_run>(list);
  else
    insertion_sort(list);
}

}  // namespace

void sort_moves(move_list& list) {
  static_assert(rank_sort_lanes <= move_list_slack);
  if (list.count < 2) return;
  sort_by_length(list);
}

void ordering_reset(int thread) {
  ordering_record& memory = ordering[thread];
  for (int h = 0; h < max_height; h++) memory.killers[h][0] = memory.killers[h][1] = 0;
  for (int i = 0; i < history_size; i++) {
    memory.history[i] = 0;
    memory.cut_hits[i] = 1;
    memory.cut_tries[i] = 1;
  }
}

void picker_start(move_picker& p, board_state& board, const attack_info& check, int depth, int height, int hash_move,
                  int thread) {
  p.depth = depth;
  p.height = height;
  p.hash_move = hash_move;
  p.killer1 = ordering[thread].killers[height][0];
  p.killer2 = ordering[thread].killers[height][1];
  p.board = &board;
  p.check = &check;
  p.next = 0;
  p.bad_count = 0;
  p.delta_base = 0;
  p.delta_skip_limit = delta_skip_off;
  if (check.checker_count > 0) {
    list_evasions(board, p.list, check);
    score_moves(p.list, board, height, hash_move, thread);
    sort_moves(p.list);
    p.list_kind = kind_evasions;
    p.stage_index = plan_main_evasions + 1;
  } else {
    p.list.count = 0;
    p.list_kind = kind_evasions;
    p.stage_index = plan_main;
  }
}

void picker_start_quiescence(move_picker& p, board_state& board, const attack_info& check, int entry) {
  p.depth = 0;
  p.height = 0;
  p.hash_move = 0;
  p.killer1 = p.killer2 = 0;
  p.board = &board;
  p.check = &check;
  p.next = 0;
  p.bad_count = 0;
  p.list.count = 0;
  p.list_kind = kind_evasions;
  p.stage_index = entry;
  p.delta_base = 0;
  p.delta_skip_limit = delta_skip_off;
}

int picker_next(move_picker& p, int thread) {
  board_state& board = *p.board;
  for (;;) {
    // Hand out the next move of the current list that passes the list's
    // own test (legality, exchange, duplicates of earlier stages).
    const int count = p.list_kind == kind_bad_captures ? p.bad_count : p.list.count;
    while (p.next < count) {
      switch (p.list_kind) {
        case kind_evasions: return p.list.moves[p.next++];
        case kind_hash: {
          int m = p.list.moves[p.next++];
          if (hash_move_ok(board, m) && keeps_king_safe(board, m)) return m;
          break;
        }
        case kind_captures: {
          int m = p.list.moves[p.next++];
          if (m == p.hash_move) break;
          if (mv_is_en_passant(m)) {
            if (keeps_king_safe(board, m)) return m;
            break;
          }
          if (is_under_promotion(m) || (needs_exchange_test(board, m) && !exchange_at_least(board, m, 0))) {
            p.bad_captures[p.bad_count++] = static_cast<std::uint16_t>(m);
            break;
          }
          if (keeps_king_safe(board, m)) return m;
          break;
        }
        case kind_bad_captures: {
          int m = p.bad_captures[p.next++];
          if (keeps_king_safe(board, m)) return m;
          break;
        }
        case kind_killers: {
          int m = p.list.moves[p.next++];
          if (m == p.hash_move) break;
          if (killer_move_ok(board, m) && keeps_king_safe(board, m)) return m;
          break;
        }
        case kind_quiets: {
          int m = p.list.moves[p.next++];
          if (m == p.hash_move || m == p.killer1 || m == p.killer2) break;
          if (keeps_king_safe(board, m)) return m;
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
        p.list_kind = kind_hash;
        break;
      case stage_captures:
        list_capture_stage(p.list, board);
        p.bad_count = 0;
        p.list_kind = kind_captures;
        break;
      case stage_bad_captures: p.list_kind = kind_bad_captures; break;
      case stage_killers:
        p.list.count = 0;
        if (p.killer1 != 0) p.list.moves[p.list.count++] = static_cast<std::uint16_t>(p.killer1);
        if (p.killer2 != 0) p.list.moves[p.list.count++] = static_cast<std::uint16_t>(p.killer2);
        p.list_kind = kind_killers;
        break;
      case stage_quiets: {
        p.list.count = 0;
        list_quiets(board, p.list);
        // Moves without history score lowest and end the list in their
        // own order; often half of them or more, they are set apart while
        // scoring (each move written to both parts, only its own part
        // moving on), and only the others are sorted.
        const std::uint16_t* history = ordering[thread].history;
        const int count = p.list.count;
        move16 unscored[max_moves + quiet_run];
        int scored = 0;
        int unscored_count = 0;
        for (int i = 0; i < count; i++) {
          const move16 m = p.list.moves[i];
          const int h = history[history_index(board, m)];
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
        p.list_kind = kind_quiets;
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
    if (p.list_kind == kind_q_captures) {
      while (p.next < count) {
        const int m = p.list.moves[p.next++];
        if (is_under_promotion(m)) continue;
        if (p.delta_skip_limit != delta_skip_off && delta_skipped(board, m, p.delta_base, p.delta_skip_limit)) continue;
        if (!mv_is_en_passant(m) && needs_exchange_test(board, m) && !exchange_at_least(board, m, 0)) continue;
        if (keeps_king_safe(board, m)) return m;
      }
    } else if (p.list_kind == kind_q_checks) {
      while (p.next < count) {
        const int m = p.list.moves[p.next++];
        if (!exchange_at_least(board, m, 0)) continue;
        if (keeps_king_safe(board, m)) return m;
      }
    } else {
      while (p.next < count) {
        const int m = p.list.moves[p.next++];
        if (keeps_king_safe(board, m)) return m;
      }
    }
    // The current list is used up: the next stage makes its own.
    p.next = 0;
    const int stage = stage_plan[p.stage_index++];
    if (stage == stage_q_captures) {
      list_capture_stage(p.list, board);
      p.list_kind = kind_q_captures;
    } else if (stage == stage_q_checks) {
      p.list.count = 0;
      list_quiet_checks(board, p.list);
      p.list_kind = kind_q_checks;
    } else if (stage == stage_q_evasions) {
      list_evasions(board, p.list, *p.check);
      for (int i = 0; i < p.list.count; i++) {
        const int m = p.list.moves[i];
        const bool quiet = !mv_is_special(m) && board.occupant[mv_to(m)] == 0;
        p.list.scores[i] = static_cast<std::int16_t>(quiet ? order_quiet : capture_order(board, m));
      }
      sort_moves(p.list);
      p.list_kind = kind_q_evasions;
    } else {
      p.stage_index--;  // stay at the end
      p.list.count = 0;
      return 0;
    }
  }
}

int picker_quiet_ratio(const move_picker& p, int move, int thread) {
  if (p.list_kind != kind_quiets) return ratio_full;
  const int i = history_index(*p.board, move);
  const ordering_record& memory = ordering[thread];
  return memory.cut_hits[i] * ratio_full / memory.cut_tries[i];
}

bool picker_quiet_ratio_below(const move_picker& p, int move, int limit, int thread) {
  if (p.list_kind != kind_quiets) return ratio_full < limit;
  const int i = history_index(*p.board, move);
  const ordering_record& memory = ordering[thread];
  // hits x full / tries rounds down, and tries > 0, so the quotient is
  // below limit exactly when hits x full is below limit x tries.
  return memory.cut_hits[i] * ratio_full < limit * memory.cut_tries[i];
}

void score_moves(move_list& list, const board_state& board, int height, int hash_move, int thread) {
  const int k1 = ordering[thread].killers[height][0];
  const int k2 = ordering[thread].killers[height][1];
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
      score = ordering[thread].history[history_index(board, m)] + order_quiet;
    }
    list.scores[i] = static_cast<std::int16_t>(score);
  }
}

void record_best_move(const board_state& board, int move, int depth, int height, int thread) {
  if (!move_is_quiet(board, move)) return;
  std::uint16_t* killers = ordering[thread].killers[height];
  if (killers[0] != move) {
    killers[1] = killers[0];
    killers[0] = static_cast<std::uint16_t>(move);
  }
  std::uint16_t* history = ordering[thread].history;
  const int i = history_index(board, move);
  const int raised = history[i] + depth * depth;
  history[i] = static_cast<std::uint16_t>(raised);
  if (raised >= 16384)
    for (int j = 0; j < history_size; j++) history[j] = static_cast<std::uint16_t>((history[j] + 1) / 2);
}

namespace {

inline void count_try(int i, bool hit, int thread) {
  std::uint16_t& tries = ordering[thread].cut_tries[i];
  std::uint16_t& hits = ordering[thread].cut_hits[i];
  if (hit) hits++;
  tries++;
  if (tries > 16383) {
    tries = static_cast<std::uint16_t>((tries + 1) / 2);
    hits = static_cast<std::uint16_t>((hits + 1) / 2);
  }
}

}  // namespace

void record_cut(const board_state& board, const std::uint16_t* searched, int searched_count, int cut_move, int thread) {
  for (int k = 0; k < searched_count; k++) {
    const int m = searched[k];
    if (m == cut_move) break;
    if (move_is_quiet(board, m)) count_try(history_index(board, m), false, thread);
  }
  if (move_is_quiet(board, cut_move)) count_try(history_index(board, cut_move), true, thread);
}
