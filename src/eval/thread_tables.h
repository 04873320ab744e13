// Storage of a thread's evaluation tables: allocation, release, emptying.
#pragma once

#include "eval/table_handles.h"

// Gives tables both tables, kept if they exist, and empties them. False,
// with both released, when memory runs out.
bool eval_tables_allocate(eval_tables& tables);

// Releases both tables; nothing for tables never allocated.
void eval_tables_release(eval_tables& tables);

// Empties both tables if allocated: needed whenever the weights that
// cached entries were made with change.
void eval_tables_clear(eval_tables& tables);
