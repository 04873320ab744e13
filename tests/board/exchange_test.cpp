// Static exchange evaluation: captures, x-rays, en passant, promotions,
// king captures and quiet moves to attacked squares.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/board.h"
#include "board/exchange.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "support/eval_positions.h"

namespace {

struct exchange_case {
  const char* name;
  const char* fen;
  const char* move;
  int score;
};

const exchange_case exchange_cases[] = {
    {"pawn_takes_free_knight", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 325},
    {"queen_takes_guarded_pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 100 - 1000},
    {"rook_takes_knight_guarded_by_rook", "4r1k1/8/8/4n3/8/8/4R3/6K1 w - - 0 1", "e2e5", 325 - 500},
    // The queen behind the rook joins once the rook has gone in.
    {"queen_behind_rook_joins", "4r1k1/8/8/4n3/8/8/4R3/4Q1K1 w - - 0 1", "e2e5", 325},
    // A bishop behind the capturing pawn on its diagonal backs it up.
    {"bishop_behind_pawn_joins", "4k3/8/2b5/3n4/4P3/5B2/8/4K3 w - - 0 1", "e4d5", 325},
    {"free_en_passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},
    // The rook behind the captured pawn covers d6 once the pawn is gone.
    {"en_passant_with_rook_behind_captured_pawn", "4k3/8/8/3pP3/8/8/3r4/4K3 w - d6 0 1", "e5d6", 0},
    {"king_takes_guarded_rook", "4k3/8/8/8/8/2p5/3r4/4K3 w - - 0 1", "e1d2", 500 - 10000},
    {"king_takes_free_rook", "4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1d2", 500},
    // The pawn that recaptures on the last rank promotes: worth 1000 more 900.
    {"pawn_recapture_promotes", "4k3/8/8/8/8/8/4p3/1R1n2K1 w - - 0 1", "b1d1", 325 - 1400},
    {"knight_to_pawn_guarded_square", "4k3/8/8/3p4/8/8/3N4/4K3 w - - 0 1", "d2c4", -325},
    {"quiet_move_to_safe_square", "4k3/8/8/3p4/8/8/3N4/4K3 w - - 0 1", "d2b3", 0},
    {"push_promotion_to_queen", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 900},
    {"push_promotion_to_knight", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", 225},
    {"capture_promotion_free", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 500 + 900},
    // The king takes the new queen back: the promotion nets rook minus pawn.
    {"capture_promotion_recaptured", "1rk5/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 500 + 900 - 1000},
    // The rook behind the capturing rook is the enemy's: it joins the
    // enemy's side once the mover has gone in.
    {"enemy_rook_behind_mover_joins", "4k3/8/8/4n3/8/8/4R3/4r1K1 w - - 0 1", "e2e5", 325 - 500},
    // Men next to the square that do not bear on it: a knight on the
    // diagonal, a pawn that takes the other way.
    {"knight_beside_the_square_does_not_defend", "6k1/8/4n3/3p4/8/8/8/1B4K1 w - - 0 1", "b1d5", 100},
    {"pawn_behind_the_square_does_not_defend", "6k1/8/8/3p4/4p3/8/8/3Q2K1 w - - 0 1", "d1d5", 100},
    {"king_beside_the_square_defends", "8/8/8/3pk3/8/8/8/3Q2K1 w - - 0 1", "d1d5", 100 - 1000},
    // The bishop behind the mover (b6) goes in after the bishop already on
    // the square's other diagonal (e3), whose departure lets the black
    // bishop on f2 in: black then answers with that bishop before its rook.
    {"uncovered_slider_goes_in_after_its_equals", "3r3k/8/1B6/2B2n2/3p4/4B3/5b2/7K w - - 0 1", "c5d4", -225},
    // White has nothing else on d5, but the black bishop that takes the
    // queen lets in the white bishop behind it.
    {"slider_behind_the_recapturer_joins", "B5k1/8/2b5/3p4/8/8/8/3Q2K1 w - - 0 1", "d1d5", 100 - 1000 + 325},
    {"recapture_ends_the_exchange", "6k1/8/2b5/3p4/8/8/8/3Q2K1 w - - 0 1", "d1d5", 100 - 1000},
    // Fifteen white men bear on e5 (one of them the capturing rook, with
    // another rook behind it) against one black knight: the lists must hold
    // every one of them.
    {"sixteen_men_on_one_square", "8/3NRn2/2NBRBN1/3RrR2/2NPKPN1/3N1N2/8/k7 w - - 0 1", "e6e5", 325},
};

class exchange_cases_test : public ::testing::TestWithParam<exchange_case> {};

std::string flip_move(const std::string& move) {
  std::string flipped = move;
  flipped[1] = static_cast<char>('9' - (move[1] - '0'));
  flipped[3] = static_cast<char>('9' - (move[3] - '0'));
  return flipped;
}

TEST_P(exchange_cases_test, scores_the_exchange) {
  const exchange_case& c = GetParam();
  auto board = eval_board(c.fen);
  const int move = parse_move_text(c.move, *board);
  ASSERT_NE(move, no_move);
  const auto before = *board;
  EXPECT_EQ(exchange_score(*board, move), c.score);
  EXPECT_EQ(std::memcmp(&before, board.get(), sizeof before), 0) << "the board must not change";

  // The colour-flipped position scores the same for the other side.
  auto twin = eval_board(flip_fen(c.fen));
  const int twin_move = parse_move_text(flip_move(c.move).c_str(), *twin);
  ASSERT_NE(twin_move, no_move);
  EXPECT_EQ(exchange_score(*twin, twin_move), c.score);
}

// The threshold test answers some moves from the exchange's first steps
// alone: it must agree with the whole exchange on every move of many
// positions, the table's cases (recaptures that promote among them) too.
TEST(exchange_threshold, agrees_with_the_whole_exchange) {
  std::vector<std::string> fens = random_game_positions(15, 60, 120);
  for (const exchange_case& c : exchange_cases) {
    fens.push_back(c.fen);
    fens.push_back(flip_fen(c.fen));
  }
  for (const std::string& fen : fens) {
    auto board = eval_board(fen);
    move_list list;
    list.count = 0;
    list_all_pseudo(*board, list);
    for (int i = 0; i < list.count; ++i) {
      const int move = list.moves[i];
      const int score = exchange_score(*board, move);
      char text[8];
      board_move_text(*board, move, text);
      for (int threshold : {-1000, -325, -100, 0, 100, 325}) {
        ASSERT_EQ(exchange_at_least(*board, move, threshold), score >= threshold)
            << fen << " move " << text << " threshold " << threshold;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(eval_exchange, exchange_cases_test, ::testing::ValuesIn(exchange_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
