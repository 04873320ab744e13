#include "eval/pawns.h"

#include "board/board.h"
#include "board/occupancy.h"
#include "board/types.h"
#include "eval/king_shelter.h"

int pawn_weight;  // set by pawn_setup, before any evaluation

void pawn_setup(const eval_weights_record& weights) { pawn_weight = percent_to_weight(weights.pawn_structure); }

// Adding 128 rounds to nearest when max >= min. A pawn's rank runs from 5 to 10: rank_interp(5,
// 55, 9) is 5 + (50 * 154 + 128) / 256 = 35.
int rank_interp(int min, int max, int rank) { return min + ((max - min) * advance_weight[rank & 15] + 128) / 256; }

namespace {

constexpr square_set rank_2 = square_set{0xFF} << 8;

// The set seen from the other side of the board: rank 1 swapped with rank
// 8, and so on. Black's pawns seen this way run up the board like white's.
constexpr square_set flip_ranks(square_set s) {
  s = ((s >> 8) & 0x00FF00FF00FF00FF) | ((s & 0x00FF00FF00FF00FF) << 8);
  s = ((s >> 16) & 0x0000FFFF0000FFFF) | ((s & 0x0000FFFF0000FFFF) << 16);
  return (s >> 32) | (s << 32);
}

constexpr square_set up(square_set s) { return s << 8; }
constexpr square_set down(square_set s) { return s >> 8; }
// The squares beside the set's, on the files either side.
constexpr square_set beside(square_set s) { return ((s >> 1) & ~file_h_set) | ((s << 1) & ~file_a_set); }
// The set with every square above (or below) one of its own, its own kept.
constexpr square_set fill_up(square_set s) {
  s |= s << 8;
  s |= s << 16;
  return s | s << 32;
}
constexpr square_set fill_down(square_set s) {
  s |= s >> 8;
  s |= s >> 16;
  return s | s >> 32;
}

// The files the set holds a man on, a file 0..7 by bit.
constexpr int files_of(square_set s) {
  s |= s >> 32;
  s |= s >> 16;
  s |= s >> 8;
  return static_cast<int>(s & 0xFF);
}

// One colour's pawn faults as sets of its pawns, both colours' pawns seen
// from its side (flip_ranks for black): a pawn's file and rank are read
// from its bit, the rank counted from the colour's own first rank.
struct pawn_faults {
  square_set doubled, isolated, backward, open, passed;
};

pawn_faults faults_of(square_set own, square_set enemy) {
  pawn_faults f{};
  const square_set all = own | enemy;
  const square_set enemy_beside = beside(enemy);
  // An own pawn behind on the file; none on the files beside.
  f.doubled = own & up(fill_up(own));
  f.isolated = own & ~beside(fill_down(fill_up(own)));
  // Nothing on the file in front; no enemy pawn in front on the files beside.
  f.open = own & ~down(fill_down(all));
  f.passed = f.open & ~down(fill_down(enemy_beside));
  // Backward: neighbours, but none beside or behind. A neighbour one rank
  // ahead leaves it sound where the square in front is free of pawns and no
  // enemy pawn stands beside it or guards that square; from its second rank
  // a neighbour two ahead the same, one square further.
  const square_set lagging = own & ~f.isolated & ~beside(fill_up(own));
  const square_set near_neighbour = down(beside(own));
  const square_set double_step_neighbour = own & rank_2 & ~near_neighbour & down(down(beside(own)));
  const square_set stopped_one = down(all) | down(enemy_beside) | down(down(enemy_beside));
  const square_set stopped_two = stopped_one | down(down(all)) | down(down(down(enemy_beside)));
  f.backward = lagging & ((near_neighbour & stopped_one) | (double_step_neighbour & stopped_two) |
                          ~(near_neighbour | double_step_neighbour));
  return f;
}

}  // namespace

int lone_file_pawn(const board_state& board, int colour) {
  const int files = files_of(board.men_of_kind[kind_white_pawn + colour]);
  if (files == 0 || (files & (files - 1)) != 0) return 0;
  const int file = rset_lowest[files];  // bit i stands for file16 4 + i
  const int* theirs = board.pawn_ranks[colour ^ 1];
  const int rear = rset_lowest[board.pawn_ranks[colour][file]];
  if (((rset_flip[theirs[file - 1]] | rset_flip[theirs[file + 1]]) & rset_above[rear]) != 0) return 0;
  return file + 16 * rset_highest[board.pawn_ranks[colour][file]];
}

pawn_entry pawn_compute(const board_state& board) {
  pawn_entry e{};
  int opening[2] = {0, 0};
  int endgame[2] = {0, 0};
  const square_set pawns_of[2] = {board.men_of_kind[kind_white_pawn], board.men_of_kind[kind_black_pawn]};
  const square_set seen_from[2][2] = {{pawns_of[white], pawns_of[black]},
                                      {flip_ranks(pawns_of[black]), flip_ranks(pawns_of[white])}};

  for (int me = white; me <= black; ++me) {
    const int opp = me ^ 1;
    const square_set own = seen_from[me][0];
    if (own & rank_2) e.pawn_bits[me] |= 1;
    const pawn_faults f = faults_of(own, seen_from[me][1]);
    e.passer_files[me] = static_cast<std::uint8_t>(files_of(f.passed));

    const int isolated = set_count(f.isolated), isolated_open = set_count(f.isolated & f.open);
    const int backward = set_count(f.backward), backward_open = set_count(f.backward & f.open);
    const int doubled = set_count(f.doubled);
    opening[me] -= 10 * doubled + 10 * isolated + 10 * isolated_open + 8 * backward + 8 * backward_open;
    endgame[me] -= 20 * doubled + 20 * isolated + 10 * backward;

    // A candidate: open, not passed, its neighbours beside and behind at
    // least as many as the enemy's ahead, and as many guarding it from
    // behind as the enemy has guarding the square in front.
    const int* own_ranks = board.pawn_ranks[me];
    const int* their_ranks = board.pawn_ranks[opp];
    for (square_set c = f.open & ~f.passed; c; c &= c - 1) {
      const int i = std::countr_zero(c);
      const int fl = 4 + (i & 7), r = 4 + (i >> 3);
      const int el = rset_flip[their_ranks[fl - 1]], er = rset_flip[their_ranks[fl + 1]];
      const int support = rset_count[own_ranks[fl - 1] & rset_upto[r]] + rset_count[own_ranks[fl + 1] & rset_upto[r]] -
                          rset_count[el & rset_above[r]] - rset_count[er & rset_above[r]];
      const int safety = rset_count[own_ranks[fl - 1] & rset_at[r - 1]] +
                         rset_count[own_ranks[fl + 1] & rset_at[r - 1]] - rset_count[el & rset_at[r + 1]] -
                         rset_count[er & rset_at[r + 1]];
      if (support >= 0 && safety >= 0) {
        opening[me] += rank_interp(5, 55, r);
        endgame[me] += rank_interp(10, 110, r);
      }
    }
  }

  e.pawn_opening = static_cast<std::int16_t>((opening[white] - opening[black]) * pawn_weight / 256);
  e.pawn_endgame = static_cast<std::int16_t>((endgame[white] - endgame[black]) * pawn_weight / 256);

  // The castling squares' shelters depend on the pawns alone.
  constexpr int castle_squares[2][2] = {{sq_g1, sq_b1}, {sq_g8, sq_b8}};
  for (int c = white; c <= black; ++c)
    for (int side = castle_short; side <= castle_long; ++side)
      e.castle_shelter_code[c][side] =
          static_cast<std::uint8_t>(king_shelter(board, castle_squares[c][side], c) ^ no_pawn_shelter);
  e.lock = static_cast<std::uint32_t>(board.pawn_hash >> 32);
  return e;
}

const pawn_entry& pawn_probe(const board_state& board, const eval_tables& tables) {
  pawn_entry* slot = &tables.pawns[static_cast<std::uint32_t>(board.pawn_hash) & (pawn_entry_count - 1)];
  if (slot->lock != static_cast<std::uint32_t>(board.pawn_hash >> 32)) *slot = pawn_compute(board);
  return *slot;
}
