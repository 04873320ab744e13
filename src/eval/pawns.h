// Per-thread pawn-structure table: doubled, isolated, backward and candidate
// pawns, plus the facts about pawns that the evaluation needs later.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "eval/table_handles.h"
#include "eval/weights.h"

struct board_state;

struct pawn_entry {
  std::uint32_t lock;         // high half of the pawn key; 0 never used
  std::int16_t pawn_opening;  // white minus black, weighted
  std::int16_t pawn_endgame;
  std::uint8_t pawn_bits[2];       // bit 0: a pawn on its own second rank
  std::uint8_t passer_files[2];    // bit (file16 - 4) per file with a passed pawn
  std::uint8_t lone_file_pawn[2];  // file16 + 16 * relative rank16 of the leading pawn, or 0
  // By colour, then short (g-file) and long (b-file): king_shelter of the
  // square the castled king would stand on, XOR no_pawn_shelter, so that the
  // zeroed slot pawnless positions read holds the no-pawn value. Read it
  // through castle_shelter.
  std::uint8_t castle_shelter_code[2][2];
  // By colour, the squares (a1 bit 0 .. h8 bit 63) where that colour's
  // knight gains no mobility for the pawns: its own pawns and the squares
  // the enemy's pawns attack. Seven bytes each, the rank that never holds
  // one left out (white's eighth, black's first); zero in the slot
  // pawnless positions read, as it should be. Read through knight_barred.
  std::uint8_t knight_barred_code[2][7];
};
static_assert(sizeof(pawn_entry) == 32, "two entries to a cache line");

// king_shelter on g1, b1, g8 or b8 with no pawns on the board.
inline constexpr int no_pawn_shelter = 144;

inline constexpr int castle_short = 0;
inline constexpr int castle_long = 1;

inline int castle_shelter(const pawn_entry& e, int colour, int side) {
  return e.castle_shelter_code[colour][side] ^ no_pawn_shelter;
}

// Where a 64-bit number's seven low-order bytes start in its storage, on
// this machine's byte order.
inline constexpr int knight_barred_skip = std::endian::native == std::endian::big ? 1 : 0;

// The squares knight_barred_code keeps for colour (0 white, 1 black), as a
// set.
inline std::uint64_t knight_barred(const pawn_entry& e, int colour) {
  std::uint64_t v = 0;
  std::memcpy(reinterpret_cast<unsigned char*>(&v) + knight_barred_skip, e.knight_barred_code[colour], 7);
  // Black's squares are kept a rank lower.
  return colour == 0 ? v : v << 8;
}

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

// Asks the memory for the thread's entry for the board's pawns, so that a
// probe soon after finds it at hand. Changes nothing.
void pawn_prefetch(const board_state& board, const eval_tables& tables);

// The thread's entry for the board's pawns, computed on a miss. The
// reference holds until the thread's next probe.
const pawn_entry& pawn_probe(const board_state& board, const eval_tables& tables);
pawn_entry pawn_compute(const board_state& board);
