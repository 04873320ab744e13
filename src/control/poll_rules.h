// What a running search decides when its poll countdown runs out: the status
// lines once a second, the limits it has reached, and whether to abandon the
// search. Reads no input: the command loop's own poll (protocol/uci_poll)
// runs waiting commands between the report and the decision.
#pragma once

// The main thread's status lines, once a second of its search: time, node
// total, speed, cpu load and table fill. Refreshes the thread's statistics
// first (any thread).
void poll_report(int thread);

// Notes the depth and time limits the thread's search has reached, and
// throws search_abort when the search must end: once the first line is
// complete, on its stop flag or a reached limit (not while infinite); before
// that, on the main thread only, on stop or the maximum time, answering the
// first root move if no line holds a move yet.
void poll_limits(int thread);

// The poll of a search that no command loop drives (tests, tools): the
// report and the limits on the main thread, the stop flag alone on workers.
void poll_without_input(int thread);
