// One search thread's evaluation caches (material, pawns): the eval part of
// the thread's record. Each thread probes only its own tables, so no entry
// is ever shared and none needs a lock.
#pragma once

struct material_entry;
struct pawn_entry;

// Handles of one thread's tables; null until allocated. Each table starts
// on a cache line, so that an entry that fits in one never straddles two.
struct eval_tables {
  material_entry* material = nullptr;
  pawn_entry* pawns = nullptr;
};

// Gives tables both tables, kept if they exist, and empties them (the end
// of the process when memory runs out, as my_malloc).
void eval_tables_allocate(eval_tables& tables);

// Releases both tables; nothing for tables never allocated.
void eval_tables_release(eval_tables& tables);

// Empties both tables if allocated: needed whenever the weights that
// cached entries were made with change.
void eval_tables_clear(eval_tables& tables);
