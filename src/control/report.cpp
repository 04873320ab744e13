#include "control/report.h"

#include <cstring>

#include "base/services.h"
#include "board/move_text.h"
#include "control/search_state.h"
#include "eval/score.h"
#include "search/hash_table.h"

report_line report_lines[10];

void report_lines_clear() {
  for (report_line& entry : report_lines) entry = report_line{};
}

int report_mate_distance(int value) {
  if (value < -score_mate_band) return -((value + score_mate) / 2);
  if (value > score_mate_band) return (score_mate + 1 - value) / 2;
  return 0;
}

int report_pv_text(const std::uint16_t* pv, char* text) {
  int length = 0;
  text[0] = '\0';
  for (int i = 0; i < max_pv_length && pv[i] != 0; ++i) {
    if (length > 505) break;
    char move[8];
    board_move_text(search_limits.board, pv[i], move);
    if (length > 0) text[length++] = ' ';
    int size = static_cast<int>(std::strlen(move));
    std::memcpy(text + length, move, static_cast<std::size_t>(size) + 1);
    length += size;
  }
  return length;
}

static void print_entry(int number, const report_line& entry) {
  static const char* const bound_words[4] = {"", " upperbound", " lowerbound", ""};
  const char* word = bound_words[entry.bound & 3];
  long long nodes = static_cast<long long>(entry.nodes);
  if (entry.mate == 0)
    send_line("info multipv %d depth %d seldepth %d score cp %d%s time %.0f nodes %lld pv %s", number, entry.depth,
              entry.seldepth, entry.value, word, entry.time_ms, nodes, entry.pv_text);
  else
    send_line("info multipv %d depth %d seldepth %d score mate %d%s time %.0f nodes %lld pv %s", number, entry.depth,
              entry.seldepth, entry.mate, word, entry.time_ms, nodes, entry.pv_text);
}

void report_status_lines() {
  const search_status_record& main_status = search_status[0];
  send_line("info time %.0f nodes %lld nps %.0f cpuload %.0f", main_status.time * 1000.0,
            static_cast<long long>(nodes_total()), speed_total(), main_status.cpu_load * 1000.0);
  send_line("info hashfull %.0f", hash_fill_permille());
}

void report_pv(int thread) {
  status_update(thread);
  if (thread != 0) return;
  const search_status_record& status = search_status[0];
  const int k = status.pv_index;
  const pv_line_record& line = pv_line[0][k];

  report_line& entry = report_lines[k];
  entry.mate = report_mate_distance(line.value);
  entry.depth = line.depth;
  entry.seldepth = search_thread[0].seldepth;
  entry.value = line.value;
  entry.bound = line.bound;
  entry.time_ms = status.time * 1000;
  // Every thread's nodes, as the summary and status lines count them.
  entry.nodes = nodes_total();
  report_pv_text(line.pv, entry.pv_text);

  const int last = search_limits.multipv;
  if ((line.depth >= 2 || (line.depth == 1 && k == last)) && !search_limits.quiet && last >= 0) {
    // Lines 0..k belong to this iteration and are shown best first; the
    // lines above k still hold the previous iteration and follow in order.
    int order[10];
    for (int j = 0; j <= last && j < 10; ++j) order[j] = j;
    for (int j = 1; j <= k; ++j) {
      int moving = order[j];
      int i = j;
      while (i > 0 && report_lines[order[i - 1]].value < report_lines[moving].value) {
        order[i] = order[i - 1];
        --i;
      }
      order[i] = moving;
    }
    for (int j = 0; j <= last && j < 10; ++j) print_entry(j + 1, report_lines[order[j]]);
  }

  // Only the best line's fall in score means the root is in trouble; a
  // weaker second line always scores lower.
  if (k == 0 && line.depth > 1) {
    root_state_record& root = root_state[0];
    if (line.value < root.previous_value - score_drop_margin) {
      root.score_dropped = 1;
      root.clear_best = 0;
      root.limit_reached = 0;
    } else {
      root.score_dropped = 0;
    }
  }
}
