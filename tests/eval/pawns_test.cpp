// Pawn-structure table: doubled, isolated, backward, candidate and passed
// pawns, the facts kept for the evaluation, the weight and the cache.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/types.h"
#include "control/search_state.h"
#include "eval/evaluate.h"
#include "eval/king_shelter.h"
#include "eval/pawns.h"
#include "support/eval_positions.h"

namespace {

struct pawn_case {
  const char* name;
  const char* fen;
  int opening;
  int endgame;
  int pawn_bits[2];
  int passer_files[2];
  int lone_file_pawn[2];
};

const pawn_case pawn_cases[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, {1, 1}, {0, 0}, {0, 0}},
    // a3: doubled, isolated, open and passed; a2: isolated, not open.
    {"doubled_isolated", "4k3/8/8/8/8/P7/P7/4K3 w - - 0 1", -40, -60, {1, 0}, {1, 0}, {4 + 16 * 6, 0}},
    // Three connected passers; nothing is scored for them here.
    {"connected_passers", "4k3/8/8/3P1P2/4P3/8/8/4K3 w - - 0 1", 0, 0, {0, 0}, {0x38, 0}, {0, 0}},
    // A black pawn on d6 makes e4 backward (open) and stops d5; d6 itself is
    // isolated behind d5.
    {"backward", "4k3/8/3p4/3P1P2/4P3/8/8/4K3 w - - 0 1", -16 + 10, -10 + 20, {0, 0}, {0x20, 0}, {0, 0}},
    // b4 is a candidate (a4 beside it outweighs c6 ahead of it): 10 and 20 at
    // its rank; a4 is passed; c6 is isolated and open for black.
    {"candidate", "4k3/8/2p5/8/PP6/8/8/4K3 w - - 0 1", 10 + 20, 20 + 20, {0, 0}, {0x01, 0}, {0, 0}},
    // Pawns on one file and the enemy's pawns on neighbouring files behind
    // the rearmost: the leading pawn is remembered; in front of it: not.
    // e5 doubled, isolated, open, passed; e4 isolated, not open; d2 isolated,
    // open and passed for black.
    {"lone_file_kept",
     "4k3/8/8/4P3/4P3/8/3p4/4K3 w - - 0 1",
     -40 + 20,
     -60 + 20,
     {0, 0},
     {0x10, 0x08},
     {8 + 16 * 8, 7 + 16 * 10}},
    {"lone_file_blocked", "4k3/8/3p4/4P3/4P3/8/8/4K3 w - - 0 1", -40 + 20, -60 + 20, {0, 0}, {0, 0}, {0, 0}},
};

class pawn_table_cases : public ::testing::TestWithParam<pawn_case> {};

TEST_P(pawn_table_cases, entry_matches_the_structure) {
  const pawn_case& c = GetParam();
  eval_restore_defaults();
  auto board = eval_board(c.fen);
  const pawn_entry e = pawn_compute(*board);
  EXPECT_EQ(e.pawn_opening, c.opening);
  EXPECT_EQ(e.pawn_endgame, c.endgame);
  EXPECT_EQ(e.pawn_bits[white], c.pawn_bits[white]);
  EXPECT_EQ(e.pawn_bits[black], c.pawn_bits[black]);
  EXPECT_EQ(e.passer_files[white], c.passer_files[white]);
  EXPECT_EQ(e.passer_files[black], c.passer_files[black]);
  EXPECT_EQ(lone_file_pawn(*board, white), c.lone_file_pawn[white]);
  EXPECT_EQ(lone_file_pawn(*board, black), c.lone_file_pawn[black]);
  EXPECT_EQ(e.lock, static_cast<std::uint32_t>(board->pawn_hash >> 32));
}

INSTANTIATE_TEST_SUITE_P(eval_pawns, pawn_table_cases, ::testing::ValuesIn(pawn_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(eval_pawns, colour_flip_mirrors_the_entry) {
  eval_restore_defaults();
  for (const pawn_case& c : pawn_cases) {
    auto board = eval_board(c.fen);
    auto twin = eval_board(flip_fen(c.fen));
    const pawn_entry a = pawn_compute(*board);
    const pawn_entry b = pawn_compute(*twin);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(a.pawn_opening, -b.pawn_opening);
    EXPECT_EQ(a.pawn_endgame, -b.pawn_endgame);
    for (int colour : {white, black}) {
      EXPECT_EQ(a.pawn_bits[colour], b.pawn_bits[colour ^ 1]);
      EXPECT_EQ(a.passer_files[colour], b.passer_files[colour ^ 1]);
      EXPECT_EQ(lone_file_pawn(*board, colour), lone_file_pawn(*twin, colour ^ 1));
    }
  }
}

TEST(eval_pawns, backward_needs_the_stop_square_controlled) {
  eval_restore_defaults();
  // e4 with d5 and f5 ahead of it and no black pawn on d6 or f6: not backward.
  auto free_pawn = eval_board("4k3/8/8/3P1P2/4P3/8/8/4K3 w - - 0 1");
  EXPECT_EQ(pawn_compute(*free_pawn).pawn_opening, 0);
  // A pawn on e5 in front of e4 (its own) makes it backward, not open.
  auto blocked = eval_board("4k3/8/8/3PPP2/4P3/8/8/4K3 w - - 0 1");
  EXPECT_EQ(pawn_compute(*blocked).pawn_opening, -10 - 8);
}

TEST(eval_pawns, weight_scales_scores_but_keeps_the_facts) {
  eval_set_option("Pawn Structure", "0");
  auto board = eval_board("4k3/8/8/8/8/P7/P7/4K3 w - - 0 1");
  pawn_entry e = pawn_probe(*board, threads[0].search.eval);
  EXPECT_EQ(e.pawn_opening, 0);
  EXPECT_EQ(e.pawn_endgame, 0);
  EXPECT_EQ(e.passer_files[white], 1);

  // Negative scores truncate toward zero: -40 * 84 / 256 = -13.1 -> -13.
  eval_set_option("Pawn Structure", "33");
  e = pawn_probe(*board, threads[0].search.eval);
  EXPECT_EQ(e.pawn_opening, -13);
  EXPECT_EQ(e.pawn_endgame, -19);
  eval_restore_defaults();
  EXPECT_EQ(pawn_probe(*board, threads[0].search.eval).pawn_opening, -40);
}

TEST(eval_pawns, setting_the_weight_empties_every_thread_table) {
  eval_restore_defaults();
  auto board = eval_board("4k3/8/8/8/8/P7/P7/4K3 w - - 0 1");
  for (int thread = 0; thread < max_threads; ++thread)
    EXPECT_EQ(pawn_probe(*board, threads[thread].search.eval).pawn_opening, -40);
  eval_set_option("Pawn Structure", "200");
  for (int thread = 0; thread < max_threads; ++thread)
    EXPECT_EQ(pawn_probe(*board, threads[thread].search.eval).pawn_opening, -80);
  eval_restore_defaults();
}

TEST(eval_pawns, pawnless_position_hits_the_empty_slot) {
  eval_restore_defaults();
  auto board = eval_board("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  ASSERT_EQ(board->pawn_hash, 0u);
  const pawn_entry e = pawn_probe(*board, threads[0].search.eval);
  EXPECT_EQ(e.lock, 0u);
  EXPECT_EQ(e.pawn_opening, 0);
  EXPECT_EQ(e.passer_files[white] | e.passer_files[black], 0);
  EXPECT_EQ(lone_file_pawn(*board, white) | lone_file_pawn(*board, black), 0);
}

TEST(eval_pawns, rank_interp_rounds_on_the_advance_weights) {
  EXPECT_EQ(rank_interp(10, 70, 5), 10);
  EXPECT_EQ(rank_interp(10, 70, 7), 10 + (60 * 26 + 128) / 256);
  EXPECT_EQ(rank_interp(10, 70, 8), 28);
  EXPECT_EQ(rank_interp(10, 70, 10), 70);
  EXPECT_EQ(rank_interp(10, 110, 9), 10 + (100 * 154 + 128) / 256);
}

// The pawn terms as first written, pawn by pawn along each file's ranks:
// the reference the table's computation from pawn sets must match.
struct reference_terms {
  int opening, endgame;
  int pawn_bits[2], passer_files[2], lone_file_pawn[2];
};

reference_terms reference_pawn_terms(const board_state& board) {
  reference_terms out{};
  int opening[2] = {0, 0};
  int endgame[2] = {0, 0};
  int files[2] = {0, 0};
  for (int me = white; me <= black; ++me) {
    const int opp = me ^ 1;
    const int* own = board.pawn_ranks[me];
    int enemy[16];
    for (int x = 3; x <= 12; ++x) enemy[x] = rset_flip[board.pawn_ranks[opp][x]];
    for (const int* p = board.pawn_list[me]; *p; ++p) {
      const int f = sq_file(*p);
      const int r = rel_rank(*p, me);
      if (r == 5) out.pawn_bits[me] |= 1;
      files[me] |= rset_at[f];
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
          out.passer_files[me] |= rset_at[f];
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
  out.opening = (opening[white] - opening[black]) * pawn_weight / 256;
  out.endgame = (endgame[white] - endgame[black]) * pawn_weight / 256;
  for (int c = white; c <= black; ++c) {
    if (files[c] == 0 || (files[c] & (files[c] - 1)) != 0) continue;
    const int file = rset_lowest[files[c]];
    const int* theirs = board.pawn_ranks[c ^ 1];
    const int rear = rset_lowest[board.pawn_ranks[c][file]];
    if (((rset_flip[theirs[file - 1]] | rset_flip[theirs[file + 1]]) & rset_above[rear]) == 0)
      out.lone_file_pawn[c] = file + 16 * rset_highest[board.pawn_ranks[c][file]];
  }
  return out;
}

}  // namespace

// Random pawn structures (dense, sparse, crowded on a few files) and the
// positions of random games: every term of the entry as the pawn-by-pawn
// reference finds it, under the default weight and an odd one.
TEST(eval_pawns, entry_matches_the_pawn_by_pawn_reference) {
  std::vector<std::string> fens = random_placements(23, 4000, 35, "", "PPPPpppp");
  for (const std::string& fen : random_placements(29, 3000, 12, "", "Pp")) fens.push_back(fen);
  for (const std::string& fen : random_placements(31, 3000, 60, "c2c3c4c5c6c7d2d3d4d5d6d7e2e3e4e5e6e7", "PPpN"))
    fens.push_back(fen);
  for (const std::string& fen : random_placements(37, 2000, 50, "a2a3a4a5a6a7b2b3b4b5b6b7g2g3g4g5g6g7h2h3h4h5h6h7"))
    fens.push_back(fen);
  for (const std::string& fen : random_game_positions(41, 40, 160)) fens.push_back(fen);
  ASSERT_GT(fens.size(), 10000u);
  for (const char* weight : {"100", "33"}) {
    eval_set_option("Pawn Structure", weight);
    for (const std::string& fen : fens) {
      auto board = eval_board(fen);
      const pawn_entry e = pawn_compute(*board);
      const reference_terms ref = reference_pawn_terms(*board);
      SCOPED_TRACE(fen);
      ASSERT_EQ(e.pawn_opening, ref.opening);
      ASSERT_EQ(e.pawn_endgame, ref.endgame);
      for (int c = white; c <= black; ++c) {
        ASSERT_EQ(e.pawn_bits[c], ref.pawn_bits[c]);
        ASSERT_EQ(e.passer_files[c], ref.passer_files[c]);
        ASSERT_EQ(lone_file_pawn(*board, c), ref.lone_file_pawn[c]);
      }
    }
  }
  eval_restore_defaults();
}

// The entry keeps the castling squares' shelters for king safety; they must
// read back as king_shelter finds them, from a fresh computation and from the
// zeroed slot a pawnless board hits.
TEST(eval_pawns, castle_shelters_match_king_shelter) {
  eval_restore_defaults();
  std::vector<std::string> fens = {
      "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",
      "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1",
      "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1",
      "r3k2r/5ppp/8/6p1/1P6/8/P4PPP/R3K2R w KQkq - 0 1",
      "4k3/8/8/1p4pp/PP5P/8/8/4K3 w - - 0 1",
  };
  for (const std::string& fen : random_game_positions(7, 20, 120)) fens.push_back(fen);
  constexpr int squares[2][2] = {{sq_g1, sq_b1}, {sq_g8, sq_b8}};
  for (const std::string& fen : fens) {
    auto board = eval_board(fen);
    const pawn_entry computed = pawn_compute(*board);
    const pawn_entry& probed = pawn_probe(*board, threads[0].search.eval);
    for (int colour = white; colour <= black; ++colour)
      for (int side = castle_short; side <= castle_long; ++side) {
        const int expected = king_shelter(*board, squares[colour][side], colour);
        EXPECT_EQ(castle_shelter(computed, colour, side), expected) << fen;
        EXPECT_EQ(castle_shelter(probed, colour, side), expected) << fen;
      }
  }
}

// The squares barred to each colour's knights: its own pawns and those an
// enemy pawn attacks, found here square by square from the board.
TEST(eval_pawns, knight_barred_squares_are_own_pawns_and_enemy_pawn_attacks) {
  eval_restore_defaults();
  std::vector<std::string> fens = {
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      // Pawns on the edge files and about to promote: no attack wraps round.
      "4k3/P6P/8/p6p/P6P/8/p6p/4K3 w - - 0 1",
  };
  for (const std::string& fen : random_game_positions(11, 20, 120)) fens.push_back(fen);
  for (const std::string& fen : fens) {
    auto board = eval_board(fen);
    for (int colour = white; colour <= black; ++colour) {
      const int own = pawn_code[colour], enemy = pawn_code[colour ^ 1];
      const int ahead = pawn_step[colour];
      std::uint64_t expected = 0;
      for (int i = 0; i < 64; ++i) {
        const int s = sq64_to_sq[i];
        // An enemy pawn attacks s from one rank ahead of s, seen from colour.
        const bool attacked = board->occupant[s + ahead - 1] == enemy || board->occupant[s + ahead + 1] == enemy;
        if (board->occupant[s] == own || attacked) expected |= std::uint64_t{1} << i;
      }
      EXPECT_EQ(knight_barred(*board, colour), expected) << fen << " colour " << colour;
    }
  }
}
