// What a running search decides when its poll countdown runs out: the status
// lines once a second, the limits it has reached, and whether to abandon the
// search. Reads no input: the command loop's own poll (protocol/uci_poll)
// runs waiting commands between the report and the decision.
#pragma once

struct search_thread_record;

// The main thread's status lines, once a second of its search: time, node
// total, speed, cpu load and table fill. Refreshes the thread's statistics
// first (any thread).
void poll_report(search_thread_record& thread);

// The time manager's hard rule on the main thread's search (time_poll):
// notes the limits reached in the stop state, and throws search_abort when
// the search must end, answering the first root move if no line holds a
// move yet.
void poll_limits(search_thread_record& thread);

// A worker's poll: throws search_abort on its stop flag, or once the node
// limit is reached (not while infinite), so that no worker runs on for a
// whole poll interval of the main thread.
void poll_worker(search_thread_record& thread);

// The poll of a search that no command loop drives (tests, tools): the
// report and the limits on the main thread, the stop flag alone on workers.
void poll_without_input(search_thread_record& thread);
