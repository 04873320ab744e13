/*
 * Keeps the per-thread search records and the default poll, which count_node reaches through
 * search_poll and which unwinds a stopped search by exception.
 */
#include "search/thread_record.h"

search_thread_record search_thread[max_threads];
search_poll_function search_poll = search_poll_stop_only;

void search_poll_stop_only(int thread) {
  if (search_thread[thread].stop.load(std::memory_order_relaxed)) throw search_abort{};
}

void search_thread_reset(int thread) {
  search_thread_record& record = search_thread[thread];
  // Depth, the check-ply fields and fresh_writes keep their old values here.
  record.nodes = 0;
  record.seldepth = 0;
  record.stop = 0;
  record.poll_countdown = poll_interval_nodes;
  record.poll_interval = poll_interval_nodes;
}
