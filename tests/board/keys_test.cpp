// Position keys: the book format's reference keys, incremental updates
// against the from-scratch sums, and what the keys depend on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/keys.h"
#include "board/make_move.h"
#include "support/board_helpers.h"

namespace {
// Plays the moves (coordinate text) from the start position; each must be legal.
board_state& after_moves(const std::vector<std::string>& moves, const char* fen = start_fen) {
  board_state& b = test_board(fen);
  for (const std::string& text : moves) {
    const int mv = legal_move(b, text);
    EXPECT_NE(mv, no_move) << text;
    if (mv == no_move) break;
    undo_record undo;
    make_move(b, mv, undo);
  }
  return b;
}
}  // namespace

TEST(board_keys, table_layout) {
  EXPECT_EQ(book_randoms[0], 0x9D39247E33776D41ULL);
  EXPECT_EQ(book_randoms[3], 0x9C15F73E62A76AE2ULL);
  EXPECT_EQ(book_randoms[780], 0xF8D626AAAF278509ULL);
  EXPECT_EQ(rights_xor[0], 0u);
  EXPECT_EQ(rights_xor[1], 0x31D71DCE64B2C310ULL);
  EXPECT_EQ(rights_xor[3], book_randoms[768] ^ book_randoms[769]);
  EXPECT_EQ(rights_xor[15], book_randoms[768] ^ book_randoms[769] ^ book_randoms[770] ^ book_randoms[771]);
  // Black pawn on a1 is entry 0, white pawn on a1 entry 64, white king on h8 entry 767.
  EXPECT_EQ(hash_of_man(black_pawn, sq_a1), book_randoms[0]);
  EXPECT_EQ(hash_of_man(white_pawn, sq_a1), book_randoms[64]);
  EXPECT_EQ(hash_of_man(white_king, sq_h8), book_randoms[767]);
  EXPECT_EQ(hash_of_ep(0x98), book_randoms[776]);
}

TEST(board_keys, reference_keys_of_the_book_format) {
  struct row {
    std::vector<std::string> moves;
    std::uint64_t key;
  };
  const row rows[] = {
      {{}, 0x463B96181691FC9CULL},
      {{"e2e4"}, 0x823C9B50FD114196ULL},
      {{"e2e4", "d7d5"}, 0x0756B94461C50FB0ULL},
      {{"e2e4", "d7d5", "e4e5"}, 0x662FAFB965DB29D4ULL},
      {{"e2e4", "d7d5", "e4e5", "f7f5"}, 0x22A48B5A8E47FF78ULL},
      {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2"}, 0x652A607CA3F242C1ULL},
      {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"}, 0x00FDD303C946BDD9ULL},
      {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"}, 0x3C8123EA7B067637ULL},
      {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4", "b4c3", "a1a3"}, 0x5C3F9B829B279560ULL},
  };
  for (const row& r : rows) {
    board_state& b = after_moves(r.moves);
    EXPECT_EQ(b.hash_key, r.key) << r.moves.size();
    EXPECT_EQ(b.hash_key, full_hash(b));
  }
  // The en-passant file counts only when the capture is there.
  EXPECT_EQ(after_moves({"e2e4", "d7d5", "e4e5", "f7f5"}).ep_target, 0x99);
  EXPECT_EQ(after_moves({"e2e4"}).ep_target, 0);
}

TEST(board_keys, keys_depend_on_men_rights_turn_not_on_order_or_clock) {
  const std::uint64_t a = after_moves({"g1f3", "g8f6", "b1c3", "b8c6"}).hash_key;
  const std::uint64_t b = after_moves({"b1c3", "b8c6", "g1f3", "g8f6"}).hash_key;
  EXPECT_EQ(a, b);
  const std::uint64_t set_up = test_board("r1bqkb1r/pppppppp/2n2n2/8/8/2N2N2/PPPPPPPP/R1BQKB1R w KQkq - 17 9").hash_key;
  EXPECT_EQ(a, set_up);
  // Knights out and back: same squares, but the moves cost no rights.
  const board_state& back = after_moves({"g1f3", "g8f6", "f3g1", "f6g8"});
  EXPECT_EQ(back.hash_key, 0x463B96181691FC9CULL);
  // Rook out and back loses a right, and the key shows it.
  const board_state& rook = after_moves({"h2h4", "h7h5", "h1h2", "h8h7", "h2h1", "h7h8"});
  EXPECT_EQ(rook.castle_rights, castle_white_long | castle_black_long);
  EXPECT_EQ(rook.hash_key, test_board("rnbqkbnr/ppppppp1/8/7p/7P/8/PPPPPPP1/RNBQKBNR w Qq - 4 4").hash_key);
}

TEST(board_keys, material_and_pawn_keys_follow_counts_and_pawns) {
  board_state& start = test_board(start_fen);
  std::uint64_t expected = 0;
  for (int kind = 0; kind < 12; ++kind)
    for (int n = 0; n < start.kind_count[kind]; ++n) expected ^= hash_of_count(kind, n);
  EXPECT_EQ(start.material_hash, expected);
  const std::uint64_t start_pawns = start.pawn_hash;
  EXPECT_EQ(after_moves({"g1f3"}).pawn_hash, start_pawns);
  EXPECT_NE(after_moves({"e2e4"}).pawn_hash, start_pawns);

  // A pawn takes a pawn, later a piece takes a pawn: the counts decide.
  board_state& played = after_moves({"e2e4", "d7d5", "e4d5", "d8d5", "b1c3", "d5a5", "d2d4", "c7c6", "g1f3", "a5a2"});
  const std::uint64_t key = played.material_hash;
  EXPECT_EQ(key, full_material_hash(played));
  EXPECT_EQ(key, test_board("rnb1kbnr/pp2pppp/2p5/8/3P4/2N2N2/qPP2PPP/R1BQKB1R w KQkq - 0 6").material_hash);
  EXPECT_EQ(played.pawn_hash, full_pawn_hash(played));
}
