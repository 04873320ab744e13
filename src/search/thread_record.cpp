/*
 * Defines the shared record slots and the poll hook; the default poll throws once stop is set,
 * while a reset leaves depth, index and tables alone.
 */
#include "search/thread_record.h"

search_thread_record* search_thread_parts[max_threads];
search_poll_function search_poll = search_poll_stop_only;

void search_poll_stop_only(search_thread_record& thread) {
  if (thread.stop.load(std::memory_order_relaxed)) throw search_abort{};
}

void search_thread_reset(search_thread_record& thread) {
  thread.nodes = 0;
  thread.seldepth = 0;
  thread.stop = false;
  thread.poll_countdown = poll_interval_nodes;
  thread.poll_interval = poll_interval_nodes;
}
