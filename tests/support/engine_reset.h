// One way for an in-process test to start from a known engine, whatever the
// tests before it did in the same process. Every test of a binary that
// links this file runs it before it starts; tests call it again to start
// afresh within themselves.
#pragma once

#include <utility>
#include <vector>

using option_setting = std::pair<const char*, const char*>;

// The engine as start-up and a first isready leave it, with the test
// defaults Hash 16 and OwnBook false and then the given options: one thread
// (workers an earlier test started are joined), every table sized and
// empty, evaluation tables for every thread, the search parameters read,
// every thread's counters, flags, ordering memory and result lines reset,
// the start position, no search or held best move, the poll that only
// honours stop flags, no bitbases.
void engine_reset(const std::vector<option_setting>& options = {});
