#include "control/report.h"

#include <cstdio>
#include <cstring>

#include "base/services.h"
#include "board/move_text.h"
#include "control/search_state.h"
#include "control/tablebase_root.h"
#include "control/win_draw_loss.h"
#include "eval/score.h"
#include "search/hash_table.h"
#include "search/tablebase.h"

report_line report_lines[max_lines];
bool report_show_wdl = false;
bool report_root_known_draw = false;

namespace {

// The lines of the depth before the one being searched, best first, as its
// last report showed them: a line not yet searched again is shown from here.
report_line previous_lines[max_lines];
int previous_count = 0;

// Keeps the entries of a finished depth before the first line of the next
// replaces any of them.
void keep_previous_depth(int last) {
  previous_count = 0;
  for (int j = 0; j <= last && j < max_lines; ++j)
    if (report_lines[j].move != 0) previous_lines[previous_count++] = report_lines[j];
  // Stable, best first: the order of that depth's last report.
  for (int j = 1; j < previous_count; ++j) {
    const report_line moving = previous_lines[j];
    int i = j;
    while (i > 0 && previous_lines[i - 1].value < moving.value) {
      previous_lines[i] = previous_lines[i - 1];
      --i;
    }
    previous_lines[i] = moving;
  }
}

}  // namespace

void report_lines_clear() {
  for (report_line& entry : report_lines) entry = report_line{};
  previous_count = 0;
}

int report_block(const report_line* current, int k, const report_line* previous, int previous_size, int count,
                 const report_line** block) {
  int size = 0;
  // The lines of the depth being searched, best first (stable).
  for (int j = 0; j <= k && size < count; ++j) {
    const report_line* moving = &current[j];
    int i = size++;
    while (i > 0 && block[i - 1]->value < moving->value) {
      block[i] = block[i - 1];
      --i;
    }
    block[i] = moving;
  }
  // Then the previous depth's lines of the moves not searched again yet.
  const int searched = size;
  for (int j = 0; j < previous_size && size < count; ++j) {
    bool replaced = false;
    for (int i = 0; i < searched && !replaced; ++i) replaced = block[i]->move == previous[j].move;
    if (!replaced) block[size++] = &previous[j];
  }
  return size;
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
    if (length + pv_move_room > pv_text_bytes - 1) break;
    char move[8];
    board_move_text(search_limits.board, pv[i], move);
    if (length > 0) text[length++] = ' ';
    int size = static_cast<int>(std::strlen(move));
    std::memcpy(text + length, move, static_cast<std::size_t>(size) + 1);
    length += size;
  }
  return length;
}

// " tbhits N" while tables are loaded, else nothing: the lines keep their
// old form for engines set up without tables.
static void tbhits_text(char* text, std::size_t size) {
  text[0] = '\0';
  if (tablebase_largest > 0)
    std::snprintf(text, size, " tbhits %llu", static_cast<unsigned long long>(tablebase_hits_total()));
}

static void print_entry(int number, const report_line& entry) {
  static const char* const bound_words[4] = {"", " upperbound", " lowerbound", ""};
  const char* word = bound_words[entry.bound & 3];
  long long nodes = static_cast<long long>(entry.nodes);
  char hits[32];
  tbhits_text(hits, sizeof hits);
  // The estimate follows the score itself, before its bound, as GUIs that
  // draw it expect.
  char wdl_text[32] = "";
  if (report_show_wdl) {
    const wdl_record wdl = report_root_known_draw && entry.mate == 0
                               ? wdl_known_draw
                               : wdl_from_score(entry.value, wdl_material(search_limits.board));
    std::snprintf(wdl_text, sizeof wdl_text, " wdl %d %d %d", wdl.win, wdl.draw, wdl.loss);
  }
  if (entry.mate == 0)
    send_line("info multipv %d depth %d seldepth %d score cp %d%s%s time %.0f nodes %lld%s pv %s", number,
              entry.depth, entry.seldepth, entry.value, wdl_text, word, entry.time_ms, nodes, hits, entry.pv_text);
  else
    send_line("info multipv %d depth %d seldepth %d score mate %d%s%s time %.0f nodes %lld%s pv %s", number,
              entry.depth, entry.seldepth, entry.mate, wdl_text, word, entry.time_ms, nodes, hits, entry.pv_text);
}

void report_status_lines() {
  const thread_record& main = threads[0];
  char hits[32];
  tbhits_text(hits, sizeof hits);
  send_line("info time %.0f nodes %lld nps %.0f cpuload %.0f%s", main.time * 1000.0,
            static_cast<long long>(nodes_total()), speed_total(), main.cpu_load * 1000.0, hits);
  send_line("info hashfull %.0f", hash_fill_permille());
}

void report_pv(thread_record& thread) {
  status_update(thread);
  if (thread.search.index != 0) return;
  const int k = thread.pv_index;
  const pv_line_record& line = thread.lines[k];

  const int last = search_limits.multipv;
  report_line& entry = report_lines[k];
  if (k == 0 && line.depth > entry.depth) keep_previous_depth(last);
  entry.move = line.move;
  const int shown = root_tablebase_report_value(line.value);
  entry.mate = report_mate_distance(shown);
  entry.depth = line.depth;
  entry.seldepth = thread.search.seldepth;
  entry.value = shown;
  entry.bound = line.bound;
  entry.time_ms = thread.time * 1000;
  // Every thread's nodes, as the summary and status lines count them.
  entry.nodes = nodes_total();
  report_pv_text(line.pv, entry.pv_text);

  if ((line.depth >= 2 || (line.depth == 1 && k == last)) && !search_limits.quiet && last >= 0) {
    const report_line* block[max_lines];
    const int size = report_block(report_lines, k, previous_lines, previous_count, last + 1, block);
    for (int j = 0; j < size; ++j) print_entry(j + 1, *block[j]);
  }
}
