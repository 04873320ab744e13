#include "control/iterate.h"

#include "control/report.h"
#include "control/root_search.h"
#include "control/time_manager.h"
#include "search/history.h"
#include "search/params.h"

void window_clamp(search_window& w) {
  if (w.alpha < -score_mate) w.alpha = -score_mate;
  if (w.beta > score_mate) w.beta = score_mate;
}

namespace {

// The step only doubles over a whole search; beyond twice the mate score any
// window it gives is clamped to the full range anyway, so stop there before
// the int overflows.
void widen(int& delta) {
  if (delta < 65536) delta *= 2;
}

}  // namespace

bool window_update(search_window& w, int& delta, int value) {
  if (value > w.alpha && value < w.beta) {
    if (value > score_mate_band || value < -score_mate_band) return true;
    w.alpha = value - delta;
    w.beta = value + delta;
    window_clamp(w);
    return true;
  }
  if (value >= w.beta) {
    if (w.beta >= score_mate) return true;
    // A mate bound opens its side at once, but it is still a failed search:
    // the step grows as after any other.
    if (value > score_mate_band)
      w.beta = score_mate;
    else
      w.beta += delta;
    widen(delta);
  } else {
    if (w.alpha <= -score_mate) return true;
    if (value < -score_mate_band)
      w.alpha = -score_mate;
    else
      w.alpha -= delta;
    widen(delta);
  }
  window_clamp(w);
  return false;
}

namespace {

// Searches line k of depth d from the root position until the window rule
// accepts its value (line 0's value, which the search of a later line does
// not change, so such a line is searched once).
void search_line(thread_record& thread, int d, int k, search_window& w, int& delta) {
  root_state_record& root = thread.root;
  for (;;) {
    thread.board = search_limits.board;
    window_clamp(w);
    if (d == 1)
      root_search_full(root.list, thread.board, w.alpha, w.beta, d, thread);
    else
      root_search_window(root.list, thread.board, w.alpha, w.beta, d, thread);
    if (window_update(w, delta, thread.lines[k].value)) return;
  }
}

// After line k of depth d (of lines 0..last) of the main thread: the
// summary line, the abort armed, then the time manager's stopping rules.
// True when the search ends here.
bool line_completed(thread_record& main, int d, int k, int last) {
  // The summary, once per depth, after its last line.
  status_update(main);
  if (k == last && !search_limits.quiet) report_depth_done(main, d);
  main.abort_armed = true;

  line_facts facts;
  facts.depth = d;
  facts.last_line = k >= last;
  facts.has_depth_limit = search_limits.has_depth_limit;
  facts.max_depth = search_limits.max_depth;
  facts.has_time_limit = search_limits.has_time_limit;
  facts.elapsed = main.time;
  facts.time_planned = search_limits.time_planned;
  facts.stop = main.search.stop.load(std::memory_order_relaxed);
  facts.infinite = search_limits.infinite.load(std::memory_order_relaxed);
  return time_line_completed(k, main.root.list, main.lines[0].value, facts);
}

void iterate_depths(thread_record& thread) {
  // The main thread reports and decides when the search ends; a worker
  // only deepens its best line until the main thread stops it.
  const bool main = thread.search.index == 0;
  root_state_record& root = thread.root;
  root.list = search_limits.root_moves;
  thread.board = search_limits.board;
  // The main thread's clock runs from the go line; a worker's from its
  // own start, for its own speed.
  timer_start_from(thread, main ? search_limits.start_time : 0);
  ordering_reset(thread.search.ordering);
  search_setup_thread(root.list, thread.board, thread.search);
  // Only the main thread's lines are reported: a worker may be stopped
  // from its first iteration on.
  if (!main) thread.abort_armed.store(true, std::memory_order_relaxed);

  int delta = aspiration_first_step;
  // Each line keeps its own window from one depth to the next, centred on
  // its own value.
  search_window windows[max_lines];
  for (int d = 1; d <= last_iteration; ++d) {
    thread.pv_index = 0;
    const int last = main ? search_limits.multipv : 0;
    if (last < 0) continue;
    if (main && !search_limits.quiet) report_depth_started(d);
    for (int k = 0; k <= last; ++k) {
      thread.pv_index = k;
      thread.search.depth = d;
      if (main) time_line_started(k);
      search_window& w = windows[k];
      if (d <= full_window_last_depth) w = search_window{};
      search_line(thread, d, k, w, delta);
      if (!main)
        status_update(thread);
      else if (line_completed(thread, d, k, last))
        return;
    }
  }
}

}  // namespace

void iterate(thread_record& thread) {
  try {
    iterate_depths(thread);
  } catch (const search_abort&) {
    status_update(thread);
  }
}
