// Playing and taking back moves, with every incremental quantity kept in step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "board/board.h"

// Set in the sanitizer build: make and unmake then check what they keep
// against a rebuild from the squares, and make_move its move, by assert.
#ifdef VELMOR_BOARD_CHECKS
#ifdef NDEBUG
#error "the board checks are asserts: a build with VELMOR_BOARD_CHECKS must not define NDEBUG"
#endif
inline constexpr bool board_checks = true;
#else
inline constexpr bool board_checks = false;
#endif

// The board's leading block as make_move found it, field for field, then
// what the move took. The block runs to the key stack's height, which makes
// it a whole 64 bytes: four plain copies each way, and the height comes back
// with the rest.
struct undo_record {
  std::uint64_t hash_key;
  std::uint64_t pawn_hash;
  std::uint64_t material_hash;
  int side_to_move;
  int castle_rights;
  int ep_target;
  int halfmove_clock;
  int recapture_sq;
  int last_mover;
  int last_move;
  int pst_opening;
  int pst_endgame;
  int history_size;
  bool captured;
  int captured_sq;
  int captured_code;
  int captured_index;
  int promoted_pawn_index;
};

// The bytes of that block: from the board's first field to history_size.
// The record repeats the board's fields in the same order from its own start.
constexpr std::size_t undo_block_size = offsetof(board_state, history_size) + sizeof(int);
#define VELMOR_UNDO_FIELD(f) \
  static_assert(offsetof(undo_record, f) == offsetof(board_state, f), "undo_record must mirror board_state")
VELMOR_UNDO_FIELD(hash_key);
VELMOR_UNDO_FIELD(pawn_hash);
VELMOR_UNDO_FIELD(material_hash);
VELMOR_UNDO_FIELD(side_to_move);
VELMOR_UNDO_FIELD(castle_rights);
VELMOR_UNDO_FIELD(ep_target);
VELMOR_UNDO_FIELD(halfmove_clock);
VELMOR_UNDO_FIELD(recapture_sq);
VELMOR_UNDO_FIELD(last_mover);
VELMOR_UNDO_FIELD(last_move);
VELMOR_UNDO_FIELD(pst_opening);
VELMOR_UNDO_FIELD(pst_endgame);
VELMOR_UNDO_FIELD(history_size);
#undef VELMOR_UNDO_FIELD
static_assert(offsetof(board_state, hash_key) == 0 && offsetof(undo_record, captured) >= undo_block_size);

struct null_undo {
  int side_to_move;
  int recapture_sq;
  int last_mover;
  int last_move;
  int halfmove_clock;
  int ep_target;
  std::uint64_t hash_key;
  int history_size;
};

// The move must be pseudo-legal for the side to move.
void make_move(board_state& board, int mv, undo_record& undo);
// The position key make_move would leave; the board is not touched. Lets a
// caller start loading what it will look up for the new position before
// the move is made.
std::uint64_t key_after_move(const board_state& board, int mv);
// The same for make_null.
std::uint64_t key_after_null(const board_state& board);
// The same move and record as the matching make_move, in nesting order.
void unmake_move(board_state& board, int mv, const undo_record& undo);
void make_null(board_state& board, null_undo& undo);
void unmake_null(board_state& board, const null_undo& undo);
