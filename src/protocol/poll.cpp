/*
 * Lets a running search look up between nodes. One poll refreshes the thread's status, runs
 * waiting commands until a stop is seen, then tests depth and time, so a command's change to the
 * limits counts in the same poll. Limits only set limit_reached; the search is left by throwing
 * search_abort.
 */
#include "protocol/poll.h"

#include <sys/select.h>

#include <cerrno>
#include <cstring>

#include "control/search_state.h"
#include "protocol/command_loop.h"
#include "protocol/services.h"
#include "search/hash_table.h"

namespace {

// The same two lines as at the end of a search, once a second while it runs.
void send_status_lines() {
  const search_status_record& main_status = search_status[0];
  send_line("info time %.0f nodes %lld nps %.0f cpuload %.0f", main_status.time * 1000.0,
            static_cast<long long>(nodes_total()), speed_total(), main_status.cpu_load * 1000.0);
  send_line("info hashfull %.0f", hash_fill_permille());
}

}  // namespace

void poll_check(int thread) {
  status_update(thread);
  thread_slot_record& slot = thread_slot[thread];
  const search_status_record& status = search_status[thread];

  // Counts from the last report, not from a fixed beat: after one at 2.7 s the next is due from
  // 3.7 s.
  if (thread == 0 && status.time >= slot.last_report_time + 1.0) {
    slot.last_report_time = status.time;
    send_status_lines();
  }

  // Commands are executed here, between two nodes: isready is answered at
  // once, stop and ponderhit change the flags tested below.
  while (thread_slot[0].stop.load(std::memory_order_relaxed) == 0 && input_available())
    command_step();

  root_state_record& root = root_state[thread];
  if (search_limits.has_depth_limit && root.depth > search_limits.max_depth) root.limit_reached = 1;
  if (search_limits.has_time_limit) {
    double elapsed = status.time;
    if (elapsed >= search_limits.time_max) root.limit_reached = 1;
    // Planned time ends the search only at move index 0 with neither score-drop flag set; time_max
    // has no such conditions.
    if (elapsed >= search_limits.time_planned && root.score_dropped == 0 &&
        root.score_dropped_before == 0 && root.current_move_index == 0)
      root.limit_reached = 1;
  }

  // Until armed, nothing throws, but limit_reached stays set for a later poll.
  if (slot.abort_armed.load(std::memory_order_relaxed) == 0) return;
  if (slot.stop.load(std::memory_order_relaxed) != 0) throw search_abort{};
  if (root.limit_reached && search_limits.infinite.load(std::memory_order_relaxed) == 0)
    throw search_abort{};
}

bool input_available() {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(0, &readable);
  timeval no_wait{0, 0};
  // The first argument is the highest descriptor plus one; end of input also counts as readable.
  int result = select(1, &readable, nullptr, nullptr, &no_wait);
  if (result > 0) return true;
  if (result == 0 || errno == EINTR) return false;
  fatal_error("input_available(): select(): %s\n", std::strerror(errno));
}
