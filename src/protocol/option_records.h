// The plain records the option values become: the layers below protocol,
// and protocol's own commands, read these and never an option by name.
#pragma once

#include "eval/weights.h"
#include "search/params.h"
#include "search/tablebase.h"

struct option_records {
  search_options_record search;        // read at every go
  eval_weights_record eval;            // applied at start-up and when a weight changes
  tablebase_options_record tablebase;  // read at every go and when a Syzygy option changes
  long hash_megabytes;                 // "Hash" as sent: its own rule maps values outside the range
  int thread_count;                    // 1..max_threads, under either of its two names
  // Read by protocol itself.
  int multipv;              // 1..10
  int search_time_seconds;  // 0: use the clock
  int search_depth;         // 0: no depth limit
  bool ponder;
  int move_overhead_ms;
  bool own_book;
  const char* book_file;      // valid until the option changes
  const char* bitbases_path;  // valid until the option changes
  int bitbases_cache_megabytes;
  bool chess960;
  bool limit_strength;  // play at the level of "UCI_Elo"
  int elo;
  bool show_wdl;
  int random_seed;          // 0: from the clock
  const char* syzygy_path;  // valid until the option changes
};
