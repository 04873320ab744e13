// Worker threads 1 .. thread_count - 1: each runs its own iterative
// deepening on the root at every go and shares only the transposition table.
#pragma once

#include "control/search_state.h"  // thread_count, the per-thread records

// Starts workers 1 .. thread_count - 1, each waiting for its first wake-up.
// A worker that cannot be started lowers thread_count to those that did.
void workers_create();

// One wake-up for every worker: a search, or the end of the thread when
// the exit flag is set. Tells the table first whether other threads will
// search on it, so only while no search runs.
void workers_wake();

// Stops every worker's search and waits until each has finished and its
// results are visible to the calling thread.
void workers_stop();

// Sets the exit flag and wakes every worker without waiting for them:
// for quit and end of input, just before the process leaves.
void workers_exit();

// Ends and joins every worker, then rebuilds the per-thread material and
// pawn tables and the workers for requested_count threads (above 16 taken
// as 16, below 1 as 1). Only while no search runs.
void thread_pool_resize(int requested_count);

// Thread body of a worker; arg points at its thread_record.
void worker_main(void* arg);
