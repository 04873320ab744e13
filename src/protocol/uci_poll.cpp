#include "protocol/uci_poll.h"

#include "base/input_lines.h"
#include "control/poll_rules.h"
#include "protocol/command_loop.h"
#include "search/thread_record.h"

void uci_poll(int thread) {
  if (thread != 0) {
    poll_worker(thread);
    return;
  }
  poll_report(0);
  // Commands are executed here, between two nodes: isready is answered at
  // once, stop and ponderhit change the flags the limits test below.
  while (search_thread[0].stop.load(std::memory_order_relaxed) == 0 && input_available()) command_step();
  poll_limits(0);
}

bool input_available() { return input_waiting(); }
