// Dead-draw recognisers: bare minors, K+P v K, same-coloured bishops and the
// rook pawn with the wrong bishop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "control/search_state.h"
#include "eval/recognisers.h"
#include "support/eval_positions.h"

namespace {

struct recogniser_case {
  const char* name;
  const char* fen;
  bool draw;
};

const recogniser_case recogniser_cases[] = {
    {"bare_kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
    {"knight_v_king", "4k3/8/8/8/8/8/8/1N2K3 b - - 0 1", true},
    {"bishop_v_king", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
    {"king_v_bishop", "2b1k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
    {"same_coloured_bishops", "4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
    {"opposite_coloured_bishops", "2b1k3/8/8/8/8/8/8/2B1K3 w - - 0 1", false},
    {"two_knights_not_a_candidate", "4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", false},
    {"rook_never_a_candidate", "1k6/8/8/8/8/8/8/R3K3 w - - 0 1", false},
    // Rook pawn on a6, defending king in the corner: drawn whoever moves.
    {"a_pawn_king_on_a8", "k7/8/P7/8/8/8/8/4K3 w - - 0 1", true},
    {"a_pawn_king_on_b7", "8/1k6/P7/8/8/8/8/4K3 b - - 0 1", true},
    {"a_pawn_king_on_b8", "1k6/8/P7/8/8/8/8/2K5 w - - 0 1", true},
    {"h_pawn_king_on_h8", "7k/8/7P/8/8/8/8/4K3 b - - 0 1", true},
    // Defending king right in front of a pawn on rank 6 or lower.
    {"blocked_on_rank_5_white_to_move", "8/8/4k3/4P3/8/8/8/4K3 w - - 0 1", true},
    {"blocked_on_rank_5_black_to_move", "8/8/4k3/4P3/8/4K3/8/8 b - - 0 1", true},
    // Opposition with the defender to move and the attacker two ranks ahead.
    {"attacker_ahead_with_opposition", "8/8/3k4/8/3K4/3P4/8/8 b - - 0 1", false},
    {"attacker_ahead_pawn_side_to_move", "8/8/3k4/8/3K4/3P4/8/8 w - - 0 1", true},
    // Off the rook files the rook-pawn rule never holds.
    {"c_pawn_runs", "8/8/8/8/2P5/8/8/k3K3 w - - 0 1", false},
    {"black_pawn_blocked", "4k3/8/8/8/3p4/3K4/8/8 w - - 0 1", true},
    {"black_pawn_runs", "8/8/8/8/3p4/8/8/K3k3 b - - 0 1", false},
    // A-pawn with a dark-squared bishop: the light corner a8 cannot be taken.
    {"wrong_bishop_a_pawn", "8/1k6/8/P7/8/8/8/2B1K3 w - - 0 1", true},
    {"right_bishop_a_pawn", "8/1k6/8/P7/8/8/8/3BK3 w - - 0 1", false},
    {"wrong_bishop_h_pawn", "8/6k1/8/7P/8/8/8/3BK3 w - - 0 1", true},
    {"black_wrong_bishop_h_pawn", "4kb2/8/8/8/7p/8/6K1/8 w - - 0 1", true},
    {"black_right_bishop_h_pawn", "4k1b1/8/8/8/7p/8/6K1/8 w - - 0 1", false},
    {"wrong_bishop_king_far", "8/8/8/P7/8/8/6k1/2B1K3 w - - 0 1", false},
};

class recogniser_cases_test : public ::testing::TestWithParam<recogniser_case> {};

TEST_P(recogniser_cases_test, recognises_the_draw) {
  const recogniser_case& c = GetParam();
  eval_restore_defaults();
  auto board = eval_board(c.fen);
  EXPECT_EQ(recognised_draw(*board, threads[0].search.eval), c.draw);
  auto twin = eval_board(flip_fen(c.fen));
  EXPECT_EQ(recognised_draw(*twin, threads[1].search.eval), c.draw) << "colour-flipped twin";
}

INSTANTIATE_TEST_SUITE_P(eval_recognisers, recogniser_cases_test, ::testing::ValuesIn(recogniser_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A FEN with a white king, a white pawn and a black king (0..7 files/ranks).
std::string kpk_fen(int wk, int pawn, int bk, bool white_to_move) {
  std::string rows[8];
  for (int rank = 0; rank < 8; ++rank) {
    std::string row;
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const int sq = 8 * rank + file;
      const char piece = sq == wk ? 'K' : sq == pawn ? 'P' : sq == bk ? 'k' : 0;
      if (!piece) {
        ++empty;
        continue;
      }
      if (empty) row += static_cast<char>('0' + empty);
      empty = 0;
      row += piece;
    }
    if (empty) row += static_cast<char>('0' + empty);
    rows[rank] = row;
  }
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) fen += rows[rank] + (rank ? "/" : "");
  return fen + (white_to_move ? " w - - 0 1" : " b - - 0 1");
}

bool kpk_legal(int wk, int pawn, int bk, bool white_to_move) {
  auto dist = [](int a, int b) {
    const int df = a % 8 - b % 8, dr = a / 8 - b / 8;
    return std::max(std::abs(df), std::abs(dr));
  };
  if (wk == pawn || bk == pawn || wk == bk || dist(wk, bk) <= 1) return false;
  // The side not to move may not stand in check (only the pawn can give it).
  const bool pawn_checks = pawn / 8 + 1 == bk / 8 && std::abs(pawn % 8 - bk % 8) == 1;
  return !(pawn_checks && white_to_move);
}

// The rules are written for a pawn on files a..d; e..h must give the
// mirrored answer, and the black-pawn case the colour-flipped answer.
TEST(eval_recognisers, king_and_pawn_answers_are_mirror_and_colour_symmetric) {
  eval_restore_defaults();
  const int pawns[] = {8, 17, 26, 35, 44, 51, 48, 41, 34, 27};  // a2, b3, c4, d5, e6, d7, a7, b6, c5, d4
  int compared = 0;
  auto board = eval_board(start_fen);
  for (int pawn : pawns) {
    for (int wk = 0; wk < 64; wk += 3) {
      for (int bk = 0; bk < 64; ++bk) {
        for (bool white_to_move : {true, false}) {
          if (!kpk_legal(wk, pawn, bk, white_to_move)) continue;
          const std::string fen = kpk_fen(wk, pawn, bk, white_to_move);
          board_from_fen(*board, fen.c_str());
          const bool draw = recognised_draw(*board, threads[0].search.eval);
          auto mirror = [](int sq) { return sq ^ 7; };
          board_from_fen(*board, kpk_fen(mirror(wk), mirror(pawn), mirror(bk), white_to_move).c_str());
          ASSERT_EQ(recognised_draw(*board, threads[0].search.eval), draw) << fen;
          board_from_fen(*board, flip_fen(fen).c_str());
          ASSERT_EQ(recognised_draw(*board, threads[0].search.eval), draw) << fen;
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 0);
}

struct pawn_rule_case {
  const char* name;
  int pawn, attacker, defender;  // 16x16 squares, pawn side moving up, files a..d
  bool defender_to_move;
  bool draw;
};

constexpr int at(int file, int rank) { return sq_make(4 + file, 3 + rank); }

const pawn_rule_case pawn_rule_cases[] = {
    {"defender_in_front_rank_6", at(2, 6), at(7, 1), at(2, 7), false, true},
    {"defender_in_front_rank_7_attacker_behind", at(2, 7), at(1, 6), at(2, 8), false, true},
    {"defender_in_front_rank_7_attacker_aside", at(2, 7), at(1, 7), at(2, 8), false, false},
    {"defender_in_front_rank_7_defender_moves", at(2, 7), at(1, 7), at(2, 8), true, true},
    {"defender_in_front_rank_7_behind_defender_moves", at(2, 7), at(3, 6), at(2, 8), true, false},
    {"defender_two_ahead_rank_5", at(1, 5), at(0, 1), at(1, 7), false, true},
    {"defender_two_ahead_rank_6_defender_moves", at(1, 6), at(2, 6), at(1, 8), true, true},
    {"defender_two_ahead_rank_6_attacker_beside", at(1, 6), at(2, 6), at(1, 8), false, false},
    {"defender_two_ahead_rank_6_attacker_elsewhere", at(1, 6), at(3, 4), at(1, 8), false, true},
    {"opposition_pawn_side_to_move", at(3, 3), at(3, 4), at(3, 6), false, true},
    {"opposition_defender_to_move", at(3, 3), at(3, 4), at(3, 6), true, false},
    {"attacker_ahead_too_far_up", at(3, 5), at(3, 6), at(3, 8), false, false},
    {"rook_pawn_defender_near_corner", at(0, 4), at(5, 5), at(1, 7), false, true},
    {"rook_pawn_shut_in_on_c_file", at(0, 2), at(0, 5), at(2, 4), false, true},
    {"rook_pawn_c_file_king_too_low", at(0, 4), at(0, 5), at(2, 4), false, false},
    {"rook_pawn_second_rank_counts_as_third", at(0, 2), at(0, 6), at(2, 3), false, false},
};

TEST(eval_recognisers, pawn_ending_rules) {
  for (const pawn_rule_case& c : pawn_rule_cases)
    EXPECT_EQ(pawn_ending_draw(c.pawn, c.attacker, c.defender, c.defender_to_move), c.draw) << c.name;
}

}  // namespace
