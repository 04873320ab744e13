// The command loop's poll, installed at start-up as the search's poll: it
// lets a running search answer the commands waiting in the input queue.
#pragma once

struct search_thread_record;

// Installs uci_poll as the search's poll, with run_command (the command
// loop's command_step) as what takes one waiting line and executes it.
void uci_poll_install(void (*run_command)());

// Main thread: the status lines, then every command waiting on the input
// (isready answered at once, stop and ponderhit change the flags), then the
// limits and the abort decision. Workers: their stop flag and the node limit. Throws
// search_abort when the search must end.
void uci_poll(search_thread_record& thread);

// Main thread, while a search or a count runs: every command waiting on the
// input, as long as no stop has come (isready answered at once, stop sets
// thread 0's stop flag, quit and end of input end the process). True once
// thread 0's stop flag is set.
bool uci_poll_commands();

// True when a whole line (or the end of the input) waits in the input
// queue: taking it does not wait. A partial line does not count.
bool input_available();
