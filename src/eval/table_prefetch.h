// The pawn and material keys a move will leave, found without making it, so
// that the evaluation's entries for the child start loading as early as the
// transposition table's bucket does.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/keys.h"
#include "board/types.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/table_handles.h"

// The two evaluation keys of a position.
struct eval_keys_record {
  std::uint64_t pawn_hash;
  std::uint64_t material_hash;
};

// The pawn and material keys make_move leaves after mv, a move that fits
// the board (as the generators give it). Reads the board only.
inline eval_keys_record eval_keys_after_move(const board_state& b, int mv) {
  const int from = mv_from(mv);
  const int to = mv_to(mv);
  const int piece = b.occupant[from];
  eval_keys_record keys{b.pawn_hash, b.material_hash};
  if (mv_is_castle(mv)) return keys;
  // The victim: on the target square, or beside it for en passant. Its
  // count key is that of the last of its kind, as taking it leaves.
  const int victim_sq = mv_is_en_passant(mv) ? en_passant_pair(to) : to;
  const int victim = b.occupant[victim_sq];
  if (victim != code_empty) {
    const int kind = code_to_kind[victim];
    keys.material_hash ^= hash_of_count(kind, b.kind_count[kind] - 1);
    if (code_is_pawn(victim)) keys.pawn_hash ^= hash_of_man(victim, victim_sq);
  }
  if (!code_is_pawn(piece)) return keys;
  keys.pawn_hash ^= hash_of_man(piece, from);
  if (!mv_is_promotion(mv)) {
    keys.pawn_hash ^= hash_of_man(piece, to);
    return keys;
  }
  // A promotion: one pawn fewer, one more of the new kind.
  const int pawn_kind = code_to_kind[piece];
  const int new_kind = code_to_kind[mv_promo_code(mv)];
  keys.material_hash ^= hash_of_count(pawn_kind, b.kind_count[pawn_kind] - 1) ^
                        hash_of_count(new_kind, b.kind_count[new_kind]);
  return keys;
}

// Starts loading the pawn and material entries of mv's child. A quiet
// piece move leaves both keys as they are: its entries are the board's
// own, already probed here, and nothing is asked for. Changes nothing.
inline void eval_prefetch_after_move(const board_state& b, int mv, const eval_tables& tables) {
  const int piece = b.occupant[mv_from(mv)];
  if (!code_is_pawn(piece) && b.occupant[mv_to(mv)] == code_empty) return;
  const eval_keys_record keys = eval_keys_after_move(b, mv);
  const material_entry* slot =
      &tables.material[static_cast<std::uint32_t>(keys.material_hash) & (material_entry_count - 1)];
  // Both ends: an entry may straddle two cache lines.
  __builtin_prefetch(slot);
  __builtin_prefetch(reinterpret_cast<const char*>(slot + 1) - 1);
  __builtin_prefetch(&tables.pawns[static_cast<std::uint32_t>(keys.pawn_hash) & (pawn_entry_count - 1)]);
}
