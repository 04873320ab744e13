// Reading FEN text: what is accepted, what each malformed text is rejected
// for (with the character position), and the impossible positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/board.h"
#include "board/keys.h"
#include "support/board_helpers.h"
#include "support/uci_harness.h"

TEST(board_fen, start_position_fields) {
  board_state& b = test_board(start_fen);
  EXPECT_EQ(b.side_to_move, white);
  EXPECT_EQ(b.castle_rights, 15);
  EXPECT_EQ(b.ep_target, 0);
  EXPECT_EQ(b.halfmove_clock, 0);
  EXPECT_EQ(b.history_size, 0);
  EXPECT_EQ(b.men_total, 32);
  EXPECT_EQ(b.recapture_sq, 0);
  EXPECT_EQ(b.last_mover, 0);
  const int white_pieces[] = {sq_e1, sq_d1, sq_a1, sq_h1, sq_c1, sq_f1, sq_b1, sq_g1, 0};
  const int black_pieces[] = {sq_e8, sq_d8, sq_a8, sq_h8, sq_c8, sq_f8, sq_b8, sq_g8, 0};
  for (int colour = 0; colour < 2; ++colour) {
    EXPECT_EQ(b.piece_count[colour], 8);
    EXPECT_EQ(b.pawn_count[colour], 8);
    EXPECT_EQ(b.material_sum[colour], 4100);
    const int* expected = colour == white ? white_pieces : black_pieces;
    for (int i = 0; i <= 8; ++i) {
      EXPECT_EQ(b.piece_list[colour][i], expected[i]) << colour << " " << i;
      if (i < 8) {
        EXPECT_EQ(b.list_index[expected[i]], i);
      }
    }
    for (int i = 0; i < 8; ++i) {
      const int sq = (colour == white ? 0x54 : 0xA4) + i;
      EXPECT_EQ(b.pawn_list[colour][i], sq);
      EXPECT_EQ(b.list_index[sq], i);
      EXPECT_EQ(b.pawn_ranks[colour][4 + i], 2);  // every pawn on its second rank
    }
    EXPECT_EQ(b.pawn_list[colour][8], 0);
  }
  EXPECT_EQ(b.kind_count[kind_white_pawn], 8);
  EXPECT_EQ(b.kind_count[kind_black_rook], 2);
  EXPECT_EQ(b.kind_count[kind_white_king], 1);
  EXPECT_EQ(b.occupant[0x00], edge_code);
  EXPECT_EQ(b.occupant[0x64], 0);
  EXPECT_EQ(b.list_index[0x64], -1);
  EXPECT_EQ(board_inconsistency(b), "");
}

TEST(board_fen, accepted_texts) {
  struct row {
    const char* fen;
    int rights, clock;
  };
  const row rows[] = {
      {"8/8/8/8/8/8/8/K6k w - - 0 1", 0, 0},
      {"8/8/8/8/8/8/8/K6k b - -", 0, 0},     // nothing after the en-passant field
      {"8/8/8/8/8/8/8/K6k w  - 5 1", 0, 5},  // empty castling field
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 37 1", 15, 37},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 15, 0},
      {"r3k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1", 14, 0},  // K: rook on g1, not h1
      {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", 12, 0},   // white king off e1
      {"1r2k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 7, 0},   // q: rook on b8
      {"r3k2R/8/8/8/8/8/8/R3K3 b KQkq - 0 1", 10, 0},    // white rook on h8 is no black rook
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", 9, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qk - 0 1", 6, 0},
      {"8/8/8/8/8/8/8/K6k w - - 99999999999999999999999 1", 0, halfmove_clock_limit},
      {"8/8/8/8/8/8/8/K6k w - - 4096 1", 0, halfmove_clock_limit},
      {"8/8/8/8/8/8/8/K6k w - - 101x", 0, 101},
  };
  for (const row& r : rows) {
    board_state& b = test_board(r.fen);
    EXPECT_EQ(b.castle_rights, r.rights) << r.fen;
    EXPECT_EQ(b.halfmove_clock, r.clock) << r.fen;
    EXPECT_EQ(b.history_size, r.clock) << r.fen;
    for (int i = 0; i < b.history_size; ++i) ASSERT_EQ(b.key_history[i], 0u) << r.fen;
    EXPECT_EQ(b.hash_key, full_hash(b)) << r.fen;
  }
}

TEST(board_fen, en_passant_square_kept_only_when_a_pawn_can_take) {
  struct row {
    const char* fen;
    int expected;
  };
  const row rows[] = {
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x68},  // d4 takes
      {"rnbqkbnr/ppp1pppp/8/8/4Pp2/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x68},  // f4 takes
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0},      // nobody beside e4
      {"rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR b KQkq e3 0 1", 0},      // no pawn behind e3
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/4N3/PPPP1PPP/RNBQKB1R b KQkq e3 0 1", 0},   // e3 occupied
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", 0x98},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - e6 0 1", 0},   // the pawn behind e6 is white
      {"4k3/8/8/4p1P1/8/8/8/4K3 w - e6 0 1", 0},  // g5 is not beside e5
  };
  for (const row& r : rows) {
    board_state& b = test_board(r.fen);
    EXPECT_EQ(b.ep_target, r.expected) << r.fen;
    // The key carries the en-passant file exactly when the square is kept.
    std::uint64_t key = full_hash(b);
    EXPECT_EQ(b.hash_key, key) << r.fen;
    if (r.expected == 0) {
      b.ep_target = 0x98;
      EXPECT_NE(full_hash(b), key);
    }
  }
}

TEST(board_fen, malformed_texts_name_the_offending_position) {
  struct row {
    const char* fen;
    int pos;
  };
  const row rows[] = {
      {"8/8/8/8/8/8/8/K6k x - - 0 1", 18},  // side to move
      {"8/8/8/8/8/8/8/K6k wx- - 0 1", 19},  // blank after the side
      {"8/8/8/8/8/8/8/K6k w", 19},          // text ends
      {"0/8/8/8/8/8/8/K6k w - - 0 1", 0},   // '0' is not a digit of empty squares
      {"/8/8/8/8/8/8/8/K6k w - - 0 1", 0},
      {"9/8/8/8/8/8/8/K6k w - - 0 1", 0},
      {"8/8/8/8/8/8/8/K8 w - - 0 1", 15},    // digit runs past file h
      {"8/8/8/8/8/8/8/K6kk w - - 0 1", 17},  // ninth file
      {"8/8/8/8/8/8/8/K6 w - - 0 1", 16},    // seven files: the blank is no piece
      {"8/8/8/8/8/8/8/K6k/ w - - 0 1", 17},
      {"8/8/8/8/8/8/7/K6k w - - 0 1", 13},
      {"8/8/8", 5},
      {"", 0},
      {"8/8/8/8/8/8/8/K6x w - - 0 1", 16},
      {"8/8/8/8/8/8/8/K6k w kK - 0 1", 21},  // letters out of order
      {"8/8/8/8/8/8/8/K6k w QK - 0 1", 21},
      {"8/8/8/8/8/8/8/K6k w -- - 0 1", 21},
      {"8/8/8/8/8/8/8/K6k w - e3 0 1", 23},  // white to move needs rank 6
      {"8/8/8/8/8/8/8/K6k b - e6 0 1", 23},
      {"8/8/8/8/8/8/8/K6k w - i6 0 1", 22},
      {"8/8/8/8/8/8/8/K6k w - ", 22},
  };
  static board_state scratch;
  for (const row& r : rows) {
    fen_error error;
    EXPECT_FALSE(board_read_fen(scratch, r.fen, error)) << r.fen;
    EXPECT_STREQ(error.text, ("board_from_fen(): bad FEN (pos=" + std::to_string(r.pos) + ")\n").c_str()) << r.fen;
  }
  // The tools have no way on: there the refusal ends the process.
  EXPECT_EXIT(test_board(rows[0].fen), testing::ExitedWithCode(1), "^board_from_fen\\(\\): bad FEN \\(pos=18\\)\n$");
}

TEST(board_fen, impossible_positions_are_rejected) {
  const char* rows[] = {
      "8/8/8/8/8/8/8/KK5k w - - 0 1",                // two white kings
      "8/8/8/8/8/8/8/K7 w - - 0 1",                  // no black king
      "P7/8/8/8/8/8/8/K6k w - - 0 1",                // pawn on the last rank
      "7k/8/8/8/8/PPPPPPPP/P7/K7 w - - 0 1",         // nine white pawns
      "4k3/8/8/8/8/8/8/4K2p w - - 0 1",              // black pawn on rank 1
      "7k/8/8/8/8/NNNNNNNN/PPPPPPPP/KN6 w - - 0 1",  // more than sixteen white men
      "4k3/8/8/8/8/8/8/4R2K w - - 0 1",              // black king attacked, white to move
      "4k3/8/8/8/8/3n4/8/r3K2q w - - 0 1",           // three men check white
  };
  static board_state scratch;
  for (const char* fen : rows) {
    fen_error error;
    EXPECT_FALSE(board_read_fen(scratch, fen, error)) << fen;
    EXPECT_STREQ(error.text, "board_init_list(): illegal position\n") << fen;
  }
  EXPECT_EXIT(test_board(rows[0]), testing::ExitedWithCode(1), "^board_init_list\\(\\): illegal position\n$");
}

TEST(board_fen, double_check_is_a_possible_position) {
  board_state& b = test_board("4k3/8/8/8/6B1/5n2/8/4K2r w - - 0 1");
  attack_info info;
  find_checkers(b, info);
  EXPECT_EQ(info.checker_count, 2);
}

TEST(board_fen, perft_tool_reports_fen_errors_and_counts_ten_bishops) {
  int status = -1;
  std::string errors;
  std::vector<std::string> lines =
      uci_run_script("", &status, &errors, {"perft", "1", "8/8/8/8/8/8/8/K6k", "x", "-", "-", "0", "1"});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(errors, "board_from_fen(): bad FEN (pos=18)\n");
  EXPECT_TRUE(lines.empty());

  lines = uci_run_script("", &status, &errors, {"perft", "1", "8/8/8/8/8/8/8/KK5k w - - 0 1"});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(errors, "board_init_list(): illegal position\n");

  // Ten bishops of either colour (promotions give them) are counted like
  // any position, with nothing but the tool's lines: the same count for a
  // position and its colour-flipped twin.
  for (const char* fen : {"4k3/8/8/8/8/8/BBBBBBBB/KBB5 w - - 0 1", "kbb5/bbbbbbbb/8/8/8/8/8/4K3 b - - 0 1"}) {
    lines = uci_run_script("", &status, &errors, {"perft", "2", fen});
    EXPECT_EQ(status, 0) << fen;
    EXPECT_EQ(errors, "") << fen;
    ASSERT_GE(lines.size(), 3u) << fen;
    EXPECT_EQ(lines.front().find(": "), 4u) << fen << ": " << lines.front();
    EXPECT_EQ(lines.back(), "Nodes searched: 227") << fen;
  }
}
