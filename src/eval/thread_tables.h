// Storage of the evaluation's per-thread cache tables (material, pawns):
// one zero-filled block of entries per searching thread, none for the rest.
#pragma once

#include <cstdlib>
#include <cstring>

#include "base/services.h"
#include "board/types.h"

// Threads below count (brought into 1..max_threads) get a zeroed table, kept
// if it exists; those above lose theirs, so a rebuild for any count leaks
// nothing.
template <typename entry>
void thread_tables_allocate(entry* (&tables)[max_threads], int entry_count, int count) {
  count = count < 1 ? 1 : count > max_threads ? max_threads : count;
  for (int t = 0; t < max_threads; ++t) {
    if (t >= count) {
      std::free(tables[t]);
      tables[t] = nullptr;
      continue;
    }
    if (!tables[t]) tables[t] = static_cast<entry*>(my_malloc(sizeof(entry) * entry_count));
    std::memset(static_cast<void*>(tables[t]), 0, sizeof(entry) * entry_count);
  }
}

// Releases every table.
template <typename entry>
void thread_tables_free(entry* (&tables)[max_threads]) {
  for (entry*& table : tables) {
    std::free(table);
    table = nullptr;
  }
}

// Empties every allocated table.
template <typename entry>
void thread_tables_clear(entry* (&tables)[max_threads], int entry_count) {
  for (entry* table : tables)
    if (table) std::memset(static_cast<void*>(table), 0, sizeof(entry) * entry_count);
}
