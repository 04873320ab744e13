// Polling standard input and the limits from inside a running search.
#pragma once

// Run by the main thread every poll interval of its nodes: status lines,
// waiting commands, limit tests; throws search_abort when the search must end.
void poll_check(int thread);

// True when standard input holds bytes that can be read without waiting.
bool input_available();
