#include "eval/pawns.h"

#include "board/board.h"
#include "board/occupancy.h"
#include "board/types.h"
#include "eval/king_shelter.h"

int pawn_weight;  // set by pawn_setup, before any evaluation

void pawn_setup(const eval_weights_record& weights) { pawn_weight = percent_to_weight(weights.pawn_structure); }

int rank_interp(int min, int max, int rank) { return min + ((max - min) * advance_weight[rank & 15] + 128) / 256; }

pawn_entry pawn_compute(const board_state& board) {
  pawn_entry e{};
  int opening[2] = {0, 0};
  int endgame[2] = {0, 0};
  int files[2] = {0, 0};
  square_set pawns_of[2] = {0, 0};

  for (int me = white; me <= black; ++me) {
    const int opp = me ^ 1;
    const int* own = board.pawn_ranks[me];
    // The enemy's pawns in our relative ranks, on the files a pawn and its
    // neighbours stand on (file16 3..12).
    int enemy[16];
    for (int x = 3; x <= 12; ++x) enemy[x] = rset_flip[board.pawn_ranks[opp][x]];

    for (const int* p = board.pawn_list[me]; *p; ++p) {
      const int f = sq_file(*p);
      const int r = rel_rank(*p, me);
      if (r == 5) e.pawn_bits[me] |= 1;
      files[me] |= rset_at[f];
      pawns_of[me] |= sq_set[*p];

      const int t1 = own[f - 1] | own[f + 1];
      const int t2 = own[f] | enemy[f];
      const int enemy_sides = enemy[f - 1] | enemy[f + 1];
      const bool doubled = (own[f] & rset_below[r]) != 0;
      const bool isolated = t1 == 0;
      bool backward = false;
      if (!isolated && (t1 & rset_upto[r]) == 0) {
        if (t1 & rset_next1[r])
          backward = !((t2 & rset_next1[r]) == 0 && (enemy_sides & rset_next2[r]) == 0);
        else if (r == 5 && (t1 & rset_at[7]))
          backward = !((t2 & rset_next2[5]) == 0 && (enemy_sides & rset_next3[5]) == 0);
        else
          backward = true;
      }
      const bool open = (t2 & rset_above[r]) == 0;
      bool candidate = false;
      if (open) {
        if ((enemy_sides & rset_above[r]) == 0) {
          e.passer_files[me] |= rset_at[f];
        } else {
          const int support = rset_count[own[f - 1] & rset_upto[r]] + rset_count[own[f + 1] & rset_upto[r]] -
                              rset_count[enemy[f - 1] & rset_above[r]] - rset_count[enemy[f + 1] & rset_above[r]];
          const int safety = rset_count[own[f - 1] & rset_at[r - 1]] + rset_count[own[f + 1] & rset_at[r - 1]] -
                             rset_count[enemy[f - 1] & rset_at[r + 1]] - rset_count[enemy[f + 1] & rset_at[r + 1]];
          candidate = support >= 0 && safety >= 0;
        }
      }

      if (doubled) {
        opening[me] -= 10;
        endgame[me] -= 20;
      }
      if (isolated) {
        opening[me] -= open ? 20 : 10;
        endgame[me] -= 20;
      } else if (backward) {
        opening[me] -= open ? 16 : 8;
        endgame[me] -= 10;
      }
      if (candidate) {
        opening[me] += rank_interp(5, 55, r);
        endgame[me] += rank_interp(10, 110, r);
      }
    }
  }

  e.pawn_opening = static_cast<std::int16_t>((opening[white] - opening[black]) * pawn_weight / 256);
  e.pawn_endgame = static_cast<std::int16_t>((endgame[white] - endgame[black]) * pawn_weight / 256);

  for (int c = white; c <= black; ++c) {
    if (files[c] == 0 || (files[c] & (files[c] - 1)) != 0) continue;
    const int file = rset_lowest[files[c]];  // bit i stands for file16 4 + i
    const int* theirs = board.pawn_ranks[c ^ 1];
    const int rear = rset_lowest[board.pawn_ranks[c][file]];
    if (((rset_flip[theirs[file - 1]] | rset_flip[theirs[file + 1]]) & rset_above[rear]) == 0)
      e.lone_file_pawn[c] = static_cast<std::uint8_t>(file + 16 * rset_highest[board.pawn_ranks[c][file]]);
  }
  // The squares barred to knights: own pawns, and those the enemy's pawns
  // attack (a white pawn up a file either way, a black one down).
  constexpr square_set file_a = 0x0101010101010101, file_h = file_a << 7;
  const square_set white_attacks = ((pawns_of[white] << 7) & ~file_h) | ((pawns_of[white] << 9) & ~file_a);
  const square_set black_attacks = ((pawns_of[black] >> 7) & ~file_a) | ((pawns_of[black] >> 9) & ~file_h);
  const square_set barred[2] = {pawns_of[white] | black_attacks, (pawns_of[black] | white_attacks) >> 8};
  for (int c = white; c <= black; ++c)
    std::memcpy(e.knight_barred_code[c], reinterpret_cast<const unsigned char*>(&barred[c]) + knight_barred_skip, 7);
  // The castling squares' shelters depend on the pawns alone.
  constexpr int castle_squares[2][2] = {{sq_g1, sq_b1}, {sq_g8, sq_b8}};
  for (int c = white; c <= black; ++c)
    for (int side = castle_short; side <= castle_long; ++side)
      e.castle_shelter_code[c][side] =
          static_cast<std::uint8_t>(king_shelter(board, castle_squares[c][side], c) ^ no_pawn_shelter);
  e.lock = static_cast<std::uint32_t>(board.pawn_hash >> 32);
  return e;
}

void pawn_prefetch(const board_state& board, const eval_tables& tables) {
  __builtin_prefetch(&tables.pawns[static_cast<std::uint32_t>(board.pawn_hash) & (pawn_entry_count - 1)]);
}

const pawn_entry& pawn_probe(const board_state& board, const eval_tables& tables) {
  pawn_entry* slot = &tables.pawns[static_cast<std::uint32_t>(board.pawn_hash) & (pawn_entry_count - 1)];
  if (slot->lock != static_cast<std::uint32_t>(board.pawn_hash >> 32)) *slot = pawn_compute(board);
  return *slot;
}
