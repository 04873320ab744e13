// The handles of one search thread's evaluation caches (material, pawns,
// scores):
// the eval part of the thread's record. Each thread probes only its own
// tables, so no entry is ever shared and none needs a lock.
#pragma once

struct material_entry;
struct pawn_entry;
struct score_cache_entry;

// Handles of one thread's tables; null until allocated. Each table starts
// on a cache line, so that an entry that fits in one never straddles two.
struct eval_tables {
  material_entry* material = nullptr;
  pawn_entry* pawns = nullptr;
  score_cache_entry* scores = nullptr;
};
