#include "protocol/uci_poll.h"

#include "base/input_lines.h"
#include "control/poll_rules.h"
#include "control/search_state.h"
#include "search/thread_record.h"

namespace {

void (*command_runner)() = nullptr;

}  // namespace

void uci_poll_install(void (*run_command)()) {
  command_runner = run_command;
  search_poll = uci_poll;
}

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
  while (!threads[0].search.stop.load(std::memory_order_relaxed) && input_available()) command_runner();
  return threads[0].search.stop.load(std::memory_order_relaxed);
}

bool input_available() { return input_waiting(); }
