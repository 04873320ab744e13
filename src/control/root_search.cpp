#include "control/root_search.h"

#include "base/services.h"
#include "board/attacks.h"
#include "board/exchange.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "control/report.h"
#include "control/search_state.h"
#include "search/hash_table.h"
#include "search/search.h"

namespace {

// A pawn on its destination square with no enemy pawn ahead of it on its own
// or a neighbouring file and no own pawn ahead on its own file.
bool passed_after_move(const board_state& board, int from, int to) {
  const int side = board.side_to_move;
  const int pawn = board.occupant[from];
  const int enemy_pawn = pawn ^ 15;
  const int step = side == white ? 16 : -16;
  for (int sq = to + step; board.occupant[sq] != edge_code; sq += step) {
    if (board.occupant[sq] == pawn) return false;
    if (board.occupant[sq] == enemy_pawn) return false;
    if (board.occupant[sq - 1] == enemy_pawn || board.occupant[sq + 1] == enemy_pawn) return false;
  }
  return true;
}

void begin_move(int move, int index, int count, int depth, int thread) {
  root_state_record& root = root_state[thread];
  root.depth = depth;
  root.current_move = move;
  root.current_move_index = index;
  root.move_count = count;
}

void announce_move(int move, int index, int thread) {
  if (thread != 0) return;
  status_update(0);
  if (search_status[0].time >= 1.0 && !search_limits.quiet) {
    char text[8];
    board_move_text(search_limits.board, move, text);
    send_line("info currmove %s currmovenumber %d", text, index + 1);
  }
}

bool heads_earlier_line(int move, int k, int thread) {
  for (int j = 0; j < k; ++j)
    if (pv_line[thread][j].pv[0] == move) return true;
  return false;
}

void set_line(pv_line_record& line, int move, int value, int bound, int depth,
              const std::uint16_t* child) {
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

void root_sort(move_list& list) {
  for (int i = 1; i < list.count; ++i) {
    const auto move = list.moves[i];
    const auto score = list.scores[i];
    int j = i;
    while (j > 0 && list.scores[j - 1] < score) {
      list.moves[j] = list.moves[j - 1];
      list.scores[j] = list.scores[j - 1];
      --j;
    }
    list.moves[j] = move;
    list.scores[j] = score;
  }
}

int root_new_depth(int depth, int move, board_state& board, bool single_reply,
                   int& capture_extended) {
  capture_extended = 0;
  const int from = mv_from(move);
  const int to = mv_to(move);
  const int target = victim_on_to(board, move);
  if (target != code_empty && !code_is_pawn(target)) {
    const int a = board.piece_count[0];
    const int b = board.piece_count[1];
    if (a + b == 3 || (a == 3 && b == 2) || (a == 2 && b == 3)) return depth;
  }
  if (single_reply || gives_check(board, move)) return depth;
  if (code_is_pawn(board.occupant[from]) && passed_after_move(board, from, to)) return depth;
  if (target == code_empty || exchange_score(board, move) < -100) return depth - 1;
  capture_extended = 1;
  return depth;
}

void pv_to_hash(const std::uint16_t* pv, board_state& board, int thread) {
  undo_record undo[max_pv_length];
  int made = 0;
  while (made < max_pv_length && pv[made] != no_move && pv[made] != null_move) {
    make_move(board, pv[made], undo[made]);
    ++made;
  }
  while (made > 0) {
    --made;
    unmake_move(board, pv[made], undo[made]);
    hash_write(board.hash_key, pv[made], hash_depth_hint, 0, -score_mate, thread);
  }
}

static int root_search(move_list& list, board_state& board, int alpha, int beta, int d, int thread,
                       bool windowed) {
  search_status_record& status = search_status[thread];
  search_thread_record& counters = search_thread[thread];
  root_state_record& root = root_state[thread];
  const int k = status.pv_index;
  pv_line_record& line = pv_line[thread][k];

  // The root counts as a node but never polls: its moves' searches will.
  ++counters.nodes;
  counters.poll_countdown -= 1;
  if (k == 0)
    for (int i = 0; i < list.count; ++i) list.scores[i] = score_none;
  int best = score_none;
  int a = alpha;
  const bool single_reply = list.count == 1 && in_check(board);
  std::uint16_t child[max_pv_length];

  for (int i = 0; i < list.count; ++i) {
    const int m = list.moves[i];
    if (k > 0 && heads_earlier_line(m, k, thread)) continue;
    begin_move(m, i, list.count, d, thread);
    announce_move(m, i, thread);
    int capture_extended = 0;
    const int nd = root_new_depth(d, m, board, single_reply, capture_extended);
    undo_record undo;
    make_move(board, m, undo);
    child[0] = 0;
    int v;
    if (!windowed || best == score_none) {
      v = -search_node(board, -beta, -a, nd, 1, child, 0, capture_extended, thread);
    } else {
      v = -search_node(board, -a - 1, -a, nd, 1, child, 1, capture_extended, thread);
      if (v <= a) {
        unmake_move(board, m, undo);
        list.scores[i] = static_cast<std::int16_t>(alpha);
        if (v > best) best = v;
        continue;
      }
      root.best_changed = 1;
      root.clear_best = 0;
      root.limit_reached = 0;
      announce_move(m, i, thread);
      child[0] = 0;
      v = -search_node(board, -beta, -a, nd, 1, child, 0, capture_extended, thread);
    }
    unmake_move(board, m, undo);
    list.scores[i] = static_cast<std::int16_t>(v > a ? (v < beta ? v : beta) : alpha);
    if (v > best) {
      if (best == score_none) {
        set_line(line, m, v, v >= beta ? 2 : (v > a ? 3 : 1), d, child);
      } else if (v <= a) {
        best = v;
        continue;
      } else {
        set_line(line, m, v, v < beta ? 3 : 2, d, child);
      }
      report_pv(thread);
      best = v;
      if (windowed && v > a) a = v;
      if (v >= beta && (windowed || v > alpha)) break;
    }
  }
  root_sort(list);
  if (alpha < best && best < beta) pv_to_hash(line.pv, board, thread);
  return best;
}

int root_search_window(move_list& list, board_state& board, int alpha, int beta, int depth,
                       int thread) {
  return root_search(list, board, alpha, beta, depth, thread, true);
}

int root_search_full(move_list& list, board_state& board, int alpha, int beta, int depth,
                     int thread) {
  return root_search(list, board, alpha, beta, depth, thread, false);
}
