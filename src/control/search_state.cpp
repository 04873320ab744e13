#include "control/search_state.h"

#include "base/services.h"
#include "control/root_search.h"
#include "search/move_picker.h"
#include "search/params.h"

search_limits_record search_limits;
thread_record threads[max_threads];
int thread_count = 1;

namespace {

[[maybe_unused]] const bool threads_registered = [] {
  for (int t = 0; t < max_threads; ++t) {
    threads[t].search.index = t;
    search_thread_parts[t] = &threads[t].search;
  }
  return true;
}();

}  // namespace

void thread_record_clear(thread_record& thread) {
  search_thread_reset(thread.search);
  thread.time = 0;
  thread.speed = 0;
  thread.cpu_load = 0;
  thread.abort_armed = 0;
  thread.done = 0;
  thread.exited = 0;
  thread.last_report_time = 0;
  root_state_record& root = thread.root;
  root.depth = 0;
  root.current_move_index = 0;
  root.previous_value = 0;
  root.score_dropped = 0;
  root.score_dropped_before = 0;
  root.best_changed = 0;
  root.clear_best = 0;
  root.limit_reached = 0;
  // Every line, not just the current one: a root without legal moves must
  // not report what an earlier search with more lines left behind.
  for (pv_line_record& line : thread.lines) {
    line.move = 0;
    line.value = 0;
    line.bound = 0;
    line.depth = 0;
    line.pv[0] = 0;
  }
}

void thread_record_reset(thread_record& thread) {
  thread_record_clear(thread);
  ordering_reset(thread.search.ordering);
  thread.search.depth = 0;
  thread.search.check_plies = quiescence_check_plies;
  thread.search.check_ply_limit = 1 - quiescence_check_plies;
  thread.pv_index = 0;
}

void thread_tables_allocate(int count) {
  count = count < 1 ? 1 : count > max_threads ? max_threads : count;
  for (int t = 0; t < max_threads; ++t) {
    if (t < count)
      eval_tables_allocate(threads[t].search.eval);
    else
      eval_tables_release(threads[t].search.eval);
  }
}

void thread_tables_clear() {
  for (thread_record& thread : threads) eval_tables_clear(thread.search.eval);
}

void search_reset() {
  search_limits.infinite = 0;
  search_limits.has_depth_limit = 0;
  search_limits.max_depth = 0;
  search_limits.has_time_limit = 0;
  search_limits.time_planned = 0;
  search_limits.time_max = 0;
  search_limits.quiet = 0;
  search_limits.start_time = 0;
  search_limits.node_limit = 0;
  for (thread_record& thread : threads) thread_record_clear(thread);
}

int search_poll_interval(bool has_time_limit, double time_max, std::uint64_t node_limit) {
  // A limit below the interval is checked when it is reached.
  if (node_limit != 0 && node_limit < static_cast<std::uint64_t>(node_limit_poll_nodes))
    return static_cast<int>(node_limit);
  if (node_limit != 0 || (has_time_limit && time_max < short_time_max_seconds)) return node_limit_poll_nodes;
  return poll_interval_nodes;
}

void search_limit_nodes(std::uint64_t limit) {
  search_limits.node_limit = limit;
  const int interval = search_poll_interval(search_limits.has_time_limit != 0, search_limits.time_max, limit);
  if (interval == poll_interval_nodes) return;
  for (thread_record& thread : threads) {
    thread.search.poll_interval = interval;
    thread.search.poll_countdown = interval;
  }
}

static double elapsed_real(const search_timer& timer) {
  double real = timer.elapsed_real;
  if (timer.running) real += now_real() - timer.start_real;
  if (!(real >= 0)) real = 0;
  return real;
}

void status_update(thread_record& thread) {
  const search_timer& timer = thread.timer;
  double real = elapsed_real(timer);
  thread.speed = real > 0.0 ? static_cast<double>(static_cast<std::uint64_t>(thread.search.nodes)) / real : 0.0;
  double real2 = elapsed_real(timer);
  double cpu = timer.elapsed_cpu;
  if (timer.running) cpu += now_cpu() - timer.start_cpu;
  double load = 0;
  if (cpu > 0 && real2 > 0) {
    load = cpu / real2;
    if (!(load <= 1)) load = 1.0;
  }
  thread.cpu_load = load;
  thread.time = real;
}

void timer_start(thread_record& thread) { timer_start_from(thread, 0); }

void timer_start_from(thread_record& thread, double start_real) {
  search_timer& timer = thread.timer;
  timer.elapsed_real = 0;
  timer.elapsed_cpu = 0;
  timer.running = 1;
  const double now = now_real();
  timer.start_real = start_real > 0 && start_real <= now ? start_real : now;
  timer.start_cpu = now_cpu();
}

std::uint64_t nodes_total() {
  std::uint64_t sum = 0;
  for (int t = 0; t < thread_count; ++t) sum += threads[t].search.nodes;
  return sum;
}

double speed_total() {
  // One clock for every thread's nodes: the workers' own clocks start later
  // than the main thread's (which runs from the go line), and a worker a
  // fraction of a millisecond old would report an absurd speed of its own.
  const double real = threads[0].time;
  return real > 0 ? static_cast<double>(nodes_total()) / real : 0.0;
}

void window_clamp(search_window& w) {
  if (w.alpha < -score_mate) w.alpha = -score_mate;
  if (w.beta > score_mate) w.beta = score_mate;
}

// The step only doubles over a whole search; beyond twice the mate score any
// window it gives is clamped to the full range anyway, so stop there before
// the int overflows.
static void widen(int& delta) {
  if (delta < 65536) delta *= 2;
}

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

// Searches line k of depth d from the root position until the window rule
// accepts its value (line 0's value, which the search of a later line does
// not change, so such a line is searched once).
static void search_line(int d, int k, search_window& w, int& delta) {
  thread_record& main = threads[0];
  root_state_record& root = main.root;
  for (;;) {
    main.board = search_limits.board;
    window_clamp(w);
    if (d == 1)
      root_search_full(root.list, main.board, w.alpha, w.beta, d, main);
    else
      root_search_window(root.list, main.board, w.alpha, w.beta, d, main);
    if (window_update(w, delta, main.lines[k].value)) return;
  }
}

// After line k of depth d (of lines 0..last): the summary line, the abort
// armed, the facts the early stops need, then the stopping rules. True when
// the search ends here.
static bool line_completed(int d, int k, int last) {
  thread_record& main = threads[0];
  root_state_record& root = main.root;

  // The summary, once per depth, after its last line.
  status_update(main);
  if (k == last && !search_limits.quiet)
    send_line("info depth %d seldepth %d time %.0f nodes %lld nps %.0f", d, main.search.seldepth, main.time * 1000,
              static_cast<long long>(nodes_total()), speed_total());
  main.abort_armed = 1;

  // Depth 1 decides whether the best move is clear; later depths carry the
  // score drop of the best line over to the next.
  if (d == 1) {
    root.clear_best = root.list.count > 1 && root.list.scores[1] + clear_best_margin < root.list.scores[0];
  } else if (k == 0) {
    root.score_dropped_before = root.score_dropped;
    root.score_dropped = 0;
  }
  root.previous_value = main.lines[0].value;

  // The depth limit after the last line; the planned time, shortened for a
  // clear best move or a stable search, unless the score just dropped.
  if (search_limits.has_depth_limit && k >= last && search_limits.max_depth <= d) root.limit_reached = 1;
  if (search_limits.has_time_limit) {
    const double t0 = main.time;
    const double planned = search_limits.time_planned;
    if (t0 >= planned && !root.score_dropped_before) root.limit_reached = 1;
    if (t0 >= clear_best_time_share * planned && root.clear_best) root.limit_reached = 1;
    if (t0 >= stable_time_share * planned && !root.score_dropped_before && !root.best_changed) root.limit_reached = 1;
  }
  if (main.search.stop) return true;
  return root.limit_reached && !search_limits.infinite;
}

static void iterate_depths() {
  thread_record& main = threads[0];
  root_state_record& root = main.root;
  root.list = search_limits.root_moves;
  main.board = search_limits.board;
  timer_start_from(main, search_limits.start_time);
  ordering_reset(main.search.ordering);
  search_setup_thread(root.list, main.board, main.search);

  int delta = aspiration_first_step;
  // Each line keeps its own window from one depth to the next, centred on
  // its own value.
  search_window windows[max_lines];
  for (int d = 1; d <= last_iteration; ++d) {
    main.pv_index = 0;
    const int last = search_limits.multipv;
    if (last < 0) continue;
    if (!search_limits.quiet) send_line("info depth %d", d);
    for (int k = 0; k <= last; ++k) {
      main.pv_index = k;
      main.search.depth = d;
      // Only the best line can show the root in trouble, so its flags carry
      // through the weaker lines of the same depth.
      if (k == 0) root.score_dropped = 0;
      root.best_changed = 0;
      search_window& w = windows[k];
      if (d <= full_window_last_depth) w = search_window{};
      search_line(d, k, w, delta);
      if (line_completed(d, k, last)) return;
    }
  }
}

void iterate_main() {
  try {
    iterate_depths();
  } catch (const search_abort&) {
    status_update(threads[0]);
  }
}
