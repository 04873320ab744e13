/*
 * Holds the state a search runs on: the shared limits, one record per thread, and the clocks and
 * node counts that reports and limits are judged by. A new search first goes through search_reset,
 * then gets its time limits, then its node limit, from which the poll interval follows. While it
 * runs, status_update turns a thread's stopwatch into the time, speed and load that others read,
 * and the totals sum over the running threads.
 */
#include "control/search_state.h"

#include "base/services.h"
#include "control/tablebase_root.h"
#include "control/time_manager.h"
#include "eval/thread_tables.h"
#include "search/history.h"
#include "search/params.h"
#include "search/tablebase.h"

search_limits_record search_limits;
thread_record threads[max_threads];
int thread_count = 1;

namespace {

// Runs during static initialisation, after threads above it in this file. The index set here is
// what record_of uses to get from a search part back to its whole record.
[[maybe_unused]] const bool threads_registered = [] {
  for (int t = 0; t < max_threads; ++t) {
    threads[t].search.index = t;
    search_thread_parts[t] = &threads[t].search;
  }
  return true;
}();

}  // namespace

// Leaves the timer, the root list, pv_index and the ordering memory as they are;
// thread_record_reset renews the last two.
void thread_record_clear(thread_record& thread) {
  search_thread_reset(thread.search);
  thread.time = 0;
  thread.speed = 0;
  thread.cpu_load = 0;
  thread.abort_armed = false;
  thread.done = false;
  thread.exited = false;
  thread.last_report_time = 0;
  root_state_record& root = thread.root;
  root.depth = 0;
  root.current_move_index = 0;
  // Every line, not just the current one: a root without legal moves must
  // not report what an earlier search with more lines left behind.
  for (pv_line_record& line : thread.lines) {
    line.move = 0;
    line.value = 0;
    line.bound = 0;
    line.depth = 0;
    // Zeroing the first entry empties the variation, since readers stop at the first no_move.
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

// Goes over all max_threads records, so that shrinking the count also frees tables. If 4 are asked
// for and thread 2 gets no memory, count drops to 2, threads 2 and up are released, and 2 is
// returned.
int thread_tables_allocate(int count) {
  count = count < 1 ? 1 : count > max_threads ? max_threads : count;
  for (int t = 0; t < max_threads; ++t) {
    if (t < count && eval_tables_allocate(threads[t].search.eval)) continue;
    if (t == 0) fatal_error("thread_tables_allocate(): no memory for the evaluation tables\n");
    if (t < count) count = t;
    eval_tables_release(threads[t].search.eval);
  }
  return count;
}

void thread_tables_clear() {
  for (thread_record& thread : threads) eval_tables_clear(thread.search.eval);
}

void search_reset() {
  search_limits.infinite = false;
  search_limits.has_depth_limit = false;
  search_limits.max_depth = 0;
  search_limits.has_time_limit = false;
  search_limits.time_planned = 0;
  search_limits.time_max = 0;
  search_limits.quiet = false;
  search_limits.start_time = 0;
  search_limits.node_limit = 0;
  root_tablebase = root_tablebase_record{};
  stop_state_clear();
  for (thread_record& thread : threads) thread_record_clear(thread);
  for (tablebase_hit_counter& counter : tablebase_hits) counter.hits = 0;
}

void search_limit_nodes(std::uint64_t limit) {
  search_limits.node_limit = limit;
  const int interval = search_poll_interval(search_limits.has_time_limit, search_limits.time_max, limit);
  // The standard interval needs no write; another one also restarts the countdown, so that the
  // first poll already comes at the new distance.
  if (interval == poll_interval_nodes) return;
  for (thread_record& thread : threads) {
    thread.search.poll_interval = interval;
    thread.search.poll_countdown = interval;
  }
}

static double elapsed_real(const search_timer& timer) {
  double real = timer.elapsed_real;
  if (timer.running) real += now_real() - timer.start_real;
  // Written as a negated comparison so that a NaN becomes 0 as well as a negative time.
  if (!(real >= 0)) real = 0;
  return real;
}

void status_update(thread_record& thread) {
  const search_timer& timer = thread.timer;
  double real = elapsed_real(timer);
  thread.speed = real > 0.0 ? static_cast<double>(static_cast<std::uint64_t>(thread.search.nodes)) / real : 0.0;
  // Read again right before the CPU clock, so that both parts of the load ratio cover nearly the
  // same span.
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
  timer.running = true;
  const double now = now_real();
  // With a start of 5.0 s and now at 7.0 s the watch already shows 2 s; a start in the future
  // falls back to now. CPU time counts from now in either case.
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
