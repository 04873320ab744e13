#include "eval/pawns.h"

#include <cstdlib>
#include <cstring>

#include "protocol/services.h"

int pawn_weight = 256;

namespace {
constexpr int thread_slots = 16;
pawn_entry* pawn_tables[thread_slots];
int clamp_count(int count) { return count < 1 ? 1 : count > thread_slots ? thread_slots : count; }
}  // namespace

void pawn_setup() { pawn_tables_clear(); }

void pawn_tables_allocate(int count) {
  count = clamp_count(count);
  for (int t = 0; t < count; ++t) {
    pawn_tables[t] = static_cast<pawn_entry*>(my_malloc(sizeof(pawn_entry) * pawn_entry_count));
    std::memset(pawn_tables[t], 0, sizeof(pawn_entry) * pawn_entry_count);
  }
}

void pawn_tables_free(int count) {
  count = clamp_count(count);
  for (int t = 0; t < count; ++t) {
    std::free(pawn_tables[t]);
    pawn_tables[t] = nullptr;
  }
}

void pawn_tables_clear() {
  for (pawn_entry* table : pawn_tables)
    if (table) std::memset(table, 0, sizeof(pawn_entry) * pawn_entry_count);
}

int rank_interp(int min, int max, int rank) {
  return min + ((max - min) * advance_weight[rank & 15] + 128) / 256;
}

pawn_entry pawn_compute(const board_state&) { return pawn_entry{}; }
pawn_entry pawn_probe(const board_state& board, int) { return pawn_compute(board); }
