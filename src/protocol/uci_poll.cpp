#include "protocol/uci_poll.h"

#include <sys/select.h>

#include <cerrno>
#include <cstring>

#include "base/services.h"
#include "control/poll_rules.h"
#include "control/search_state.h"
#include "protocol/command_loop.h"
#include "search/thread_record.h"

void uci_poll(search_thread_record& thread) {
  if (thread.index != 0) {
    poll_worker(thread);
    return;
  }
  poll_report(thread);
  // Commands are executed here, between two nodes: isready is answered at
  // once, stop and ponderhit change the flags the limits test below.
  uci_poll_commands();
  poll_limits(thread);
}

bool uci_poll_commands() {
  while (threads[0].search.stop.load(std::memory_order_relaxed) == 0 && input_available()) command_step();
  return threads[0].search.stop.load(std::memory_order_relaxed) != 0;
}

bool input_available() {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(0, &readable);
  timeval no_wait{0, 0};
  int result = select(1, &readable, nullptr, nullptr, &no_wait);
  if (result > 0) return true;
  if (result == 0 || errno == EINTR) return false;
  fatal_error("input_available(): select(): %s\n", std::strerror(errno));
}
