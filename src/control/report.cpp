#include "control/report.h"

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

void drop_depth_started(int) {}
void drop_depth_done(const report_depth_record&) {}
void drop_current_move(int, int) {}
void drop_lines(const report_block_record&) {}
void drop_status(const report_status_record&) {}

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

report_sink_record report_sink_silent() {
  return report_sink_record{drop_depth_started, drop_depth_done, drop_current_move, drop_lines, drop_status};
}

// Constant-initialised: a report before any owner installed its sink finds
// the silent one, whatever the order of start-up.
report_sink_record report_sink{drop_depth_started, drop_depth_done, drop_current_move, drop_lines, drop_status};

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

// Turns plies into moves, rounding up for the mating side: score_mate - 3 gives (3 + 1) / 2 = 2,
// and -score_mate + 4 gives -(4 / 2) = -2.
int report_mate_distance(int value) {
  if (value < -score_mate_band) return -((value + score_mate) / 2);
  if (value > score_mate_band) return (score_mate + 1 - value) / 2;
  return 0;
}

void report_status() {
  const thread_record& main = threads[0];
  report_status_record status;
  status.time_ms = main.time * 1000.0;
  status.nodes = nodes_total();
  status.nps = speed_total();
  status.cpu_load_permille = main.cpu_load * 1000.0;
  status.hash_full_permille = hash_fill_permille();
  status.has_tbhits = tablebase_largest > 0;
  if (status.has_tbhits) status.tbhits = tablebase_hits_total();
  report_sink.status(status);
}

void report_depth_started(int depth) { report_sink.depth_started(depth); }

void report_depth_done(const thread_record& main, int depth) {
  report_depth_record summary;
  summary.depth = depth;
  summary.seldepth = main.search.seldepth;
  summary.time_ms = main.time * 1000;
  summary.nodes = nodes_total();
  summary.nps = speed_total();
  report_sink.depth_done(summary);
}

void report_current_move(int move, int index) { report_sink.current_move(move, index + 1); }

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
  // The estimate of a known draw is a draw, but for a mate found.
  entry.has_wdl = report_show_wdl;
  if (report_show_wdl)
    entry.wdl = report_root_known_draw && entry.mate == 0
                    ? wdl_known_draw
                    : wdl_from_score(entry.value, wdl_material(search_limits.board));
  // The child's variation ends with no_move; a line holds at most 255 moves.
  int i = 0;
  for (; i < max_pv_length - 1 && line.pv[i] != no_move; ++i) entry.pv[i] = line.pv[i];
  entry.pv[i] = no_move;

  if ((line.depth >= 2 || (line.depth == 1 && k == last)) && !search_limits.quiet && last >= 0) {
    const report_line* block[max_lines];
    const int size = report_block(report_lines, k, previous_lines, previous_count, last + 1, block);
    report_block_record shown_block;
    shown_block.lines = block;
    shown_block.count = size;
    // Table hits while tables are loaded; the lines keep their old form for
    // an engine set up without tables.
    shown_block.has_tbhits = tablebase_largest > 0;
    if (shown_block.has_tbhits) shown_block.tbhits = tablebase_hits_total();
    if (size > 0) report_sink.lines(shown_block);
  }
}
