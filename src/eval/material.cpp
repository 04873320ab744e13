#include "eval/material.h"

#include <cstdlib>
#include <cstring>

#include "protocol/services.h"

int material_weight = 256;
int exchange_bonus = 20;
int king_pawn_bonus = 30;
int rook_pawn_penalty = 10;

namespace {
constexpr int thread_slots = 16;
material_entry* material_tables[thread_slots];
int clamp_count(int count) { return count < 1 ? 1 : count > thread_slots ? thread_slots : count; }
}  // namespace

void material_setup() { material_tables_clear(); }

void material_tables_allocate(int count) {
  count = clamp_count(count);
  for (int t = 0; t < count; ++t) {
    material_tables[t] = static_cast<material_entry*>(my_malloc(sizeof(material_entry) * material_entry_count));
    std::memset(material_tables[t], 0, sizeof(material_entry) * material_entry_count);
  }
}

void material_tables_free(int count) {
  count = clamp_count(count);
  for (int t = 0; t < count; ++t) {
    std::free(material_tables[t]);
    material_tables[t] = nullptr;
  }
}

void material_tables_clear() {
  for (material_entry* table : material_tables)
    if (table) std::memset(table, 0, sizeof(material_entry) * material_entry_count);
}

material_entry material_compute(const board_state&) {
  material_entry e{};
  e.scale[0] = e.scale[1] = 16;
  return e;
}

material_entry material_probe(const board_state& board, int) { return material_compute(board); }
