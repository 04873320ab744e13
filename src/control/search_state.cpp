#include "control/search_state.h"

#include "protocol/services.h"

search_limits_record search_limits;
thread_slot_record thread_slot[max_threads];
search_status_record search_status[max_threads];
root_state_record root_state[max_threads];
pv_line_record pv_line[max_threads][max_lines];
int thread_count = 1;

void search_reset() {
  search_limits.infinite = 0;
  search_limits.has_depth_limit = 0;
  search_limits.max_depth = 0;
  search_limits.has_time_limit = 0;
  search_limits.time_planned = 0;
  search_limits.time_max = 0;
  for (int t = 0; t < max_threads; ++t) {
    search_status_record& status = search_status[t];
    status.nodes = 0;
    status.seldepth = 0;
    status.time = 0;
    status.speed = 0;
    status.cpu_load = 0;
    thread_slot_record& slot = thread_slot[t];
    slot.abort_armed = 0;
    slot.stop = 0;
    slot.done = 0;
    slot.exited = 0;
    slot.poll_countdown = 10000;
    slot.poll_interval = 10000;
    slot.last_report_time = 0;
    root_state_record& root = root_state[t];
    root.depth = 0;
    root.current_move = 0;
    root.current_move_index = 0;
    root.move_count = 0;
    root.previous_value = 0;
    root.score_dropped = 0;
    root.score_dropped_before = 0;
    root.best_changed = 0;
    root.clear_best = 0;
    root.limit_reached = 0;
    // Every line, not just the current one: a root without legal moves must
    // not report what an earlier search with more lines left behind.
    for (pv_line_record& line : pv_line[t]) {
      line.move = 0;
      line.value = 0;
      line.bound = 0;
      line.depth = 0;
      line.pv[0] = 0;
    }
  }
}

static double elapsed_real(const search_timer& timer) {
  double real = timer.elapsed_real;
  if (timer.running) real += now_real() - timer.start_real;
  if (!(real >= 0)) real = 0;
  return real;
}

void status_update(int thread) {
  search_status_record& status = search_status[thread];
  const search_timer& timer = status.timer;
  double real = elapsed_real(timer);
  status.speed = real >= 1.0 ? static_cast<double>(static_cast<std::uint64_t>(status.nodes)) / real : 0.0;
  double real2 = elapsed_real(timer);
  double cpu = timer.elapsed_cpu;
  if (timer.running) cpu += now_cpu() - timer.start_cpu;
  double load = 0;
  if (cpu > 0 && real2 > 0) {
    load = cpu / real2;
    if (!(load <= 1)) load = 1.0;
  }
  status.cpu_load = load;
  status.time = real;
}

void timer_start(int thread) {
  search_timer& timer = search_status[thread].timer;
  timer.elapsed_real = 0;
  timer.elapsed_cpu = 0;
  timer.running = 1;
  timer.start_real = now_real();
  timer.start_cpu = now_cpu();
}

std::uint64_t nodes_total() {
  std::uint64_t sum = 0;
  for (int t = 0; t < thread_count; ++t) sum += search_status[t].nodes;
  return sum;
}

double speed_total() {
  double sum = 0;
  for (int t = 0; t < thread_count; ++t) sum += search_status[t].speed;
  return sum;
}

void iterate_main() {}
