// Per-thread pawn-structure table: doubled, isolated, backward and candidate
// pawns, plus the facts about pawns that the evaluation needs later.
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "board/occupancy.h"
#include "board/types.h"
#include "eval/table_handles.h"
#include "eval/weights.h"

struct pawn_entry {
  std::uint32_t lock;         // high half of the pawn key; 0 never used
  std::int16_t pawn_opening;  // white minus black, weighted
  std::int16_t pawn_endgame;
  std::uint8_t pawn_bits[2];     // bit 0: a pawn on its own second rank
  std::uint8_t passer_files[2];  // bit (file16 - 4) per file with a passed pawn
  // By colour, then short (g-file) and long (b-file): king_shelter of the
  // square the castled king would stand on, XOR no_pawn_shelter, so that the
  // zeroed slot pawnless positions read holds the no-pawn value. Read it
  // through castle_shelter.
  std::uint8_t castle_shelter_code[2][2];
};
// Four entries to a cache line: the table's lines are what the probe waits
// for, and facts the board's pawn sets give in a few steps are not kept.
static_assert(sizeof(pawn_entry) == 16, "four entries to a cache line");

// king_shelter on g1, b1, g8 or b8 with no pawns on the board.
inline constexpr int no_pawn_shelter = 144;

inline constexpr int castle_short = 0;
inline constexpr int castle_long = 1;

inline int castle_shelter(const pawn_entry& e, int colour, int side) {
  return e.castle_shelter_code[colour][side] ^ no_pawn_shelter;
}

// The squares (a1 bit 0 .. h8 bit 63) where colour's (0 white, 1 black)
// knight gains no mobility for the pawns: its own pawns and the squares the
// enemy's pawns attack (a white pawn's up a file either way, a black one's
// down).
inline square_set knight_barred(const board_state& board, int colour) {
  const square_set white_pawns = board.men_of_kind[kind_white_pawn];
  const square_set black_pawns = board.men_of_kind[kind_black_pawn];
  if (colour == 0) return white_pawns | pawn_takes_left(black_pawns, black) | pawn_takes_right(black_pawns, black);
  return black_pawns | pawn_takes_left(white_pawns, white) | pawn_takes_right(white_pawns, white);
}

// Where colour's pawns all stand on one file and no enemy pawn on the files
// beside it is in front of the rearmost: file16 + 16 * the pawn-relative
// rank16 of the leading one; else 0.
int lone_file_pawn(const board_state& board, int colour);

inline constexpr int pawn_entry_count = 16384;

// By pawn-relative rank16: how far a pawn has come, 0..256.
inline constexpr std::array<int, 16> advance_weight = {0, 0, 0, 0, 0, 0, 0, 26, 77, 154, 256, 0, 0, 0, 0, 0};

// The pawn structure weight, in 256ths.
extern int pawn_weight;

// Takes the pawn structure weight. Cached entries carry the weight they
// were made with: every thread's tables must be emptied after
// (eval_tables_clear).
void pawn_setup(const eval_weights_record& weights);

// min + ((max - min) * advance_weight[rank] + 128) / 256
int rank_interp(int min, int max, int rank);

// The thread's entry for the board's pawns, computed on a miss. The
// reference holds until the thread's next probe.
const pawn_entry& pawn_probe(const board_state& board, const eval_tables& tables);
pawn_entry pawn_compute(const board_state& board);
