// What a running search decides when its poll countdown runs out: the status
// lines once a second, the limits it has reached, and whether to abandon the
// search. Reads no input: the command loop's own poll (protocol/uci_poll)
// runs waiting commands between the report and the decision.
#pragma once

#include <cstdint>

struct search_thread_record;

// The node-limit stop rule: a limit (0 means none) is reached once the
// nodes of all threads together come to it.
constexpr bool node_limit_reached(std::uint64_t nodes_all_threads, std::uint64_t limit) {
  return limit != 0 && nodes_all_threads >= limit;
}

// The main thread's status lines, once a second of its search: time, node
// total, speed, cpu load and table fill. Refreshes the thread's statistics
// first (any thread).
void poll_report(search_thread_record& thread);

// Notes the depth, time and node limits the thread's search has reached,
// and throws search_abort when the search must end: once the first line is
// complete, on its stop flag or a reached limit (not while infinite); before
// that, on the main thread only, on stop, the maximum time or the node
// limit, answering the first root move if no line holds a move yet.
void poll_limits(search_thread_record& thread);

// A worker's poll: throws search_abort on its stop flag, or once the node
// limit is reached (not while infinite), so that no worker runs on for a
// whole poll interval of the main thread.
void poll_worker(search_thread_record& thread);

// The poll of a search that no command loop drives (tests, tools): the
// report and the limits on the main thread, the stop flag alone on workers.
void poll_without_input(search_thread_record& thread);
