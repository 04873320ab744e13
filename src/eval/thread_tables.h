// Storage of a thread's evaluation tables: allocation, release, emptying.
#pragma once

#include "eval/table_handles.h"

// Gives tables all three tables, kept if they exist, and empties them. False,
// with all released, when memory runs out.
bool eval_tables_allocate(eval_tables& tables);

// Releases all three tables; nothing for tables never allocated.
void eval_tables_release(eval_tables& tables);

// Empties all three tables if allocated: needed whenever the weights that
// cached entries were made with change.
void eval_tables_clear(eval_tables& tables);
