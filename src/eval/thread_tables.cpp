/*
 * Gives each of a thread's tables a block aligned to a cache line and keeps it until release;
 * emptying writes zeros and leaves the blocks in place. A failed allocation undoes everything, so
 * the handles end up all set or all null.
 */
#include "eval/thread_tables.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/score_cache.h"

namespace {

constexpr std::size_t table_alignment = 64;

// Room for bytes from a cache-line boundary (uninitialised), or null. The
// block's own start is kept just before the table, for table_release.
void* table_block(std::size_t bytes) {
  char* raw = static_cast<char*>(std::malloc(bytes + table_alignment + sizeof(void*)));
  if (raw == nullptr) return nullptr;
  // Stepping over one pointer before rounding up leaves room for the stored start. With 8-byte
  // pointers a block at 0x1010 gives 0x1018, then 0x1040, and the start is kept at 0x1038.
  std::uintptr_t at = reinterpret_cast<std::uintptr_t>(raw + sizeof(void*));
  at = (at + table_alignment - 1) & ~static_cast<std::uintptr_t>(table_alignment - 1);
  reinterpret_cast<void**>(at)[-1] = raw;
  return reinterpret_cast<void*>(at);
}

void table_release(void* table) {
  if (table) std::free(static_cast<void**>(table)[-1]);
}

template <typename entry>
bool table_allocate(entry*& table, int entry_count) {
  if (!table) table = static_cast<entry*>(table_block(sizeof(entry) * entry_count));
  if (!table) return false;
  std::memset(static_cast<void*>(table), 0, sizeof(entry) * entry_count);
  return true;
}

template <typename entry>
void table_clear(entry* table, int entry_count) {
  if (table) std::memset(static_cast<void*>(table), 0, sizeof(entry) * entry_count);
}

}  // namespace

bool eval_tables_allocate(eval_tables& tables) {
  if (table_allocate(tables.material, material_entry_count) && table_allocate(tables.pawns, pawn_entry_count) &&
      table_allocate(tables.scores, score_cache_entry_count))
    return true;
  // This also frees tables that existed before the call.
  eval_tables_release(tables);
  return false;
}

void eval_tables_release(eval_tables& tables) {
  table_release(tables.material);
  table_release(tables.pawns);
  table_release(tables.scores);
  // Null handles make a second release do nothing and let the next allocation ask for new blocks.
  tables = eval_tables{};
}

void eval_tables_clear(eval_tables& tables) {
  table_clear(tables.material, material_entry_count);
  table_clear(tables.pawns, pawn_entry_count);
  table_clear(tables.scores, score_cache_entry_count);
}
