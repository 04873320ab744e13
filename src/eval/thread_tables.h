// Storage of the evaluation's per-thread cache tables (material, pawns):
// one zero-filled block of entries per searching thread, none for the rest.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/services.h"
#include "board/types.h"

// Tables start on a cache line, so that an entry that fits in one never
// straddles two.
constexpr std::size_t thread_table_alignment = 64;

// Room for bytes from a cache-line boundary (uninitialised; the end of the
// process when memory runs out, as my_malloc). The block's own start is kept
// just before the table, for thread_table_release.
inline void* thread_table_block(std::size_t bytes) {
  char* raw = static_cast<char*>(my_malloc(bytes + thread_table_alignment + sizeof(void*)));
  std::uintptr_t at = reinterpret_cast<std::uintptr_t>(raw + sizeof(void*));
  at = (at + thread_table_alignment - 1) & ~static_cast<std::uintptr_t>(thread_table_alignment - 1);
  reinterpret_cast<void**>(at)[-1] = raw;
  return reinterpret_cast<void*>(at);
}

// Releases a table from thread_table_block; nothing for a null pointer.
inline void thread_table_release(void* table) {
  if (table) std::free(static_cast<void**>(table)[-1]);
}

// Threads below count (brought into 1..max_threads) get a zeroed table, kept
// if it exists; those above lose theirs, so a rebuild for any count leaks
// nothing.
template <typename entry>
void thread_tables_allocate(entry* (&tables)[max_threads], int entry_count, int count) {
  count = count < 1 ? 1 : count > max_threads ? max_threads : count;
  for (int t = 0; t < max_threads; ++t) {
    if (t >= count) {
      thread_table_release(tables[t]);
      tables[t] = nullptr;
      continue;
    }
    if (!tables[t]) tables[t] = static_cast<entry*>(thread_table_block(sizeof(entry) * entry_count));
    std::memset(static_cast<void*>(tables[t]), 0, sizeof(entry) * entry_count);
  }
}

// Releases every table.
template <typename entry>
void thread_tables_free(entry* (&tables)[max_threads]) {
  for (entry*& table : tables) {
    thread_table_release(table);
    table = nullptr;
  }
}

// Empties every allocated table.
template <typename entry>
void thread_tables_clear(entry* (&tables)[max_threads], int entry_count) {
  for (entry* table : tables)
    if (table) std::memset(static_cast<void*>(table), 0, sizeof(entry) * entry_count);
}
