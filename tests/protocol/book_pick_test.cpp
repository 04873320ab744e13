// Book moves turned into the engine's own moves on real positions: keys
// from the board, castling and promotions in the book's encoding.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "protocol/book.h"
#include "support/board_helpers.h"
#include "support/book_files.h"
#include "support/engine_io.h"

namespace {

class book_pick_test : public ::testing::Test {
 protected:
  std::vector<std::string> paths;
  board_state board;

  // A book holding only the given moves for the current board.
  void book_for_board(const std::vector<const char*>& moves) {
    book_close();
    std::vector<book_record> entries;
    for (const char* m : moves) entries.push_back({board.hash_key, book_move_code(m), 1});
    paths.push_back(write_book_file("pick", entries));
    book_open_file(paths.back().c_str());
    ASSERT_TRUE(book_is_open());
  }

  std::string pick() {
    int move = book_pick(board);
    return move == 0 ? "none" : move_string(move);
  }

  void TearDown() override {
    book_close();
    for (const std::string& p : paths) std::remove(p.c_str());
  }
};

TEST_F(book_pick_test, book_entries_become_the_engines_moves) {
  struct pick_case {
    const char* fen;
    const char* book_move;
    const char* played;
  };
  const pick_case cases[] = {
      {start_fen, "e2e4", "e2e4"},
      {start_fen, "g1f3", "g1f3"},
      {start_fen, "e2e5", "none"},
      {start_fen, "e7e5", "none"},
      {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", "e1h1", "e1g1"},
      {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", "e1a1", "e1c1"},
      {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1", "e8h8", "e8g8"},
      {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1", "e8a8", "e8c8"},
      {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w Qkq - 0 1", "e1h1", "none"},
      {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K1R1 w Qkq - 0 1", "e1h1", "none"},
      {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", "e1f1", "e1f1"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", "a7a8q"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8r", "a7a8r"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8b", "a7a8b"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", "a7a8n"},
      {"4K3/8/8/8/8/8/1p6/R3k3 b - - 0 1", "b2a1q", "b2a1q"},
      {"4K3/8/8/8/8/8/1p6/R3k3 b - - 0 1", "b2b1n", "b2b1n"},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6", "e5f6"},
  };
  for (const pick_case& c : cases) {
    board_from_fen(board, c.fen);
    book_for_board({c.book_move});
    std::uint64_t key = board.hash_key;
    EXPECT_EQ(pick(), c.played) << c.fen << " book " << c.book_move;
    EXPECT_EQ(board.hash_key, key) << "the board is left as it was";
  }
}

// The book writes castling as the king taking its rook, whatever squares a
// board read by Chess960 rules gives the king and rook.
TEST_F(book_pick_test, castling_entries_name_the_rook_of_the_right) {
  struct pick_case {
    const char* fen;
    const char* book_move;
    const char* played;
  };
  const pick_case cases[] = {
      {"4k3/8/8/8/8/8/8/1K5R w H - 0 1", "b1h1", "b1g1"},
      {"4k3/8/8/8/8/8/8/1R3K2 w B - 0 1", "f1b1", "f1c1"},
      {"4k3/8/8/8/8/8/8/1R3K2 w B - 0 1", "f1a1", "none"},
      {"r3k2r/8/8/8/8/8/8/4K3 b ha - 0 1", "e8h8", "e8g8"},
  };
  for (const pick_case& c : cases) {
    board_from_fen(board, c.fen, true);
    book_for_board({c.book_move});
    EXPECT_EQ(pick(), c.played) << c.fen << " book " << c.book_move;
  }
}

// The book's keys include the en-passant square only when a capture is
// possible; these keys are the book format's own.
TEST_F(book_pick_test, positions_reached_by_moves_find_their_book_keys) {
  board_from_fen(board, start_fen);
  EXPECT_EQ(board.hash_key, 0x463B96181691FC9CULL);
  for (const char* m : {"e2e4", "d7d5", "e4e5", "f7f5"}) {
    undo_record undo;
    make_move(board, parse_move_text(m, board), undo);
  }
  EXPECT_EQ(board.hash_key, 0x22A48B5A8E47FF78ULL);
  std::vector<book_record> entries = {{0x22A48B5A8E47FF78ULL, book_move_code("e5f6"), 1}};
  paths.push_back(write_book_file("ep", entries));
  book_open_file(paths.back().c_str());
  EXPECT_EQ(pick(), "e5f6");
}

TEST_F(book_pick_test, only_the_positions_own_entries_are_played) {
  board_from_fen(board, start_fen);
  std::uint64_t start = board.hash_key;
  std::vector<book_record> entries = {
      {start - 1, book_move_code("a2a3"), 9}, {start, book_move_code("e2e4"), 1},
      {start, book_move_code("d2d4"), 1},     {start, book_move_code("b1c3"), 0},
      {start + 1, book_move_code("h2h3"), 9},
  };
  paths.push_back(write_book_file("own", entries));
  book_open_file(paths.back().c_str());
  book_seed(7);
  int e4 = 0, d4 = 0;
  for (int i = 0; i < 200; i++) {
    std::string move = pick();
    ASSERT_TRUE(move == "e2e4" || move == "d2d4") << move;
    (move == "e2e4" ? e4 : d4)++;
  }
  EXPECT_GT(e4, 0);
  EXPECT_GT(d4, 0);
}

// A book whose reads fail where its size says there are entries (a disk
// error, a file system that lies) gives no move, says so once and is closed.
TEST_F(book_pick_test, a_book_that_cannot_be_read_gives_no_move_and_says_so_once) {
  board_from_fen(board, start_fen);
  book_for_board({"e2e4"});
  ASSERT_EQ(pick(), "e2e4");
  // The same file, its size unchanged, on a stream that cannot read.
  std::fclose(book_file);
  book_file = std::fopen(paths.back().c_str(), "ab");
  ASSERT_NE(book_file, nullptr);
  std::string move;
  EXPECT_EQ(captured_stdout([&] { move = pick(); }),
            "info string book " + paths.back() + " cannot be read, no book moves\n");
  EXPECT_EQ(move, "none");
  EXPECT_FALSE(book_is_open());
  EXPECT_EQ(captured_stdout([&] { move = pick(); }), "");
  EXPECT_EQ(move, "none");
}

}  // namespace
