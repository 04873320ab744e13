// The one place where option values become the plain records the layers
// below read: no code under protocol/ looks an option up by name.
#pragma once

#include "eval/weights.h"
#include "search/params.h"
#include "search/tablebase.h"

struct option_records {
  search_options_record search;  // read at every go
  eval_weights_record eval;      // applied at start-up and after every setoption
  tablebase_options_record tablebase;  // read at every go and when a Syzygy option is set
  long hash_megabytes;           // "Hash", at a table rebuild
  int thread_count;              // "Number of Threads" brought into 1..max_threads
};

// Every record, from the current values of the option table (spin values
// clamped to their announced range, as option_spin reads them).
option_records options_read();
