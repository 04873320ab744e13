// Move text in both directions, the single-move tests used by the search
// and the draw tests on the key stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "support/board_helpers.h"

namespace {
void play(board_state& b, const std::vector<std::string>& moves) {
  for (const std::string& text : moves) {
    const int mv = legal_move(b, text);
    ASSERT_NE(mv, no_move) << text;
    undo_record undo;
    make_move(b, mv, undo);
  }
}
}  // namespace

TEST(board_move_text, parse_completes_the_kind_from_the_board) {
  board_state& b = test_board("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1");
  struct row {
    const char* text;
    int expected;
  };
  const row rows[] = {
      {"e1g1", mv_make_kind(sq_e1, sq_g1, move_castle)},
      {"e1c1", mv_make_kind(sq_e1, sq_c1, move_castle)},
      {"e1f1", mv_make(sq_e1, sq_f1)},
      {"e5d6", mv_make_kind(0x88, 0x97, move_en_passant)},
      {"e5e6", mv_make(0x88, 0x98)},
      {"a1a8 h1h2", mv_make(sq_a1, sq_a8)},
      {"e7e8q", mv_make_kind(0xA8, 0xB8, promote_queen)},
      {"e7e8n", mv_make_kind(0xA8, 0xB8, promote_knight)},
      {"e7e8Q", no_move},
      {"e2e4x", no_move},
      {"e2e", no_move},
      {"", no_move},
      {"i2e4", no_move},
      {"e9e4", no_move},
      {"e2e0", no_move},
      {"E2E4", no_move},
  };
  for (const row& r : rows) EXPECT_EQ(parse_move_text(r.text, b), r.expected) << r.text;
  // Text round trip for every legal move of a busy position.
  board_state& k = test_board("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1");
  move_list list;
  list_legal(k, list);
  for (int i = 0; i < list.count; ++i)
    EXPECT_EQ(parse_move_text(move_string(list.moves[i]).c_str(), k), list.moves[i]) << move_string(list.moves[i]);
}

TEST(board_move_text, hash_and_killer_moves_are_validated) {
  board_state& b = test_board("r3k2r/1P6/8/8/8/8/4P3/R3K2R w KQkq - 0 1");
  struct row {
    int mv;
    bool hash_ok, killer_ok;
  };
  const row rows[] = {
      {mv_make(0x58, 0x68), true, true},                        // e2e3
      {mv_make(0x58, 0x78), true, true},                        // e2e4
      {mv_make(0xA5, 0xB5), false, false},                      // b7b8 without the promotion kind
      {mv_make_kind(0xA5, 0xB5, promote_queen), true, false},   // b7b8q
      {mv_make_kind(0xA5, 0xB4, promote_knight), true, false},  // b7xa8n
      {mv_make(sq_a1, sq_a8), true, false},                     // capture
      {mv_make(sq_a1, 0xA4), true, true},                       // a1a7
      {mv_make(sq_a1, 0xB5), false, false},                     // not a rook line
      {mv_make_kind(sq_e1, sq_g1, move_castle), true, true},
      {mv_make_kind(sq_e1, sq_c1, move_castle), true, true},
      {mv_make(sq_e1, sq_g1), false, false},                // two steps without the kind
      {mv_make(0xB4, 0xA4), false, false},                  // black's rook
      {mv_make(sq_e1, 0x58), false, false},                 // onto an own man
      {mv_make(0x58, 0x58 + 0x20) | 0x1000, false, false},  // promotion bits on a plain move
      {mv_make_kind(0x58, 0x67, move_en_passant), false, false},
      {no_move, false, false},
      {null_move, false, false},
  };
  for (const row& r : rows) {
    EXPECT_EQ(hash_move_ok(b, r.mv), r.hash_ok) << move_string(r.mv);
    EXPECT_EQ(killer_move_ok(b, r.mv), r.killer_ok) << move_string(r.mv);
  }
  // A double push through a man, and a killer whose square is now taken.
  board_state& c = test_board("4k3/8/8/8/8/4n3/4P3/R3K3 w - - 0 1");
  EXPECT_FALSE(hash_move_ok(c, mv_make(0x58, 0x78)));
  EXPECT_FALSE(killer_move_ok(c, mv_make(0x58, 0x68)));
  EXPECT_FALSE(hash_move_ok(c, mv_make(0x58, 0x68)));
  // Castling is no hash move when the king is in check.
  board_state& d = test_board("4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1");
  EXPECT_FALSE(hash_move_ok(d, mv_make_kind(sq_e1, sq_g1, move_castle)));
  EXPECT_FALSE(killer_move_ok(d, mv_make_kind(sq_e1, sq_c1, move_castle)));
  // En passant is a hash move only when the capture is there.
  board_state& e = test_board("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  EXPECT_TRUE(hash_move_ok(e, mv_make_kind(0x88, 0x97, move_en_passant)));
  EXPECT_FALSE(hash_move_ok(e, mv_make_kind(0x88, 0x99, move_en_passant)));
}

TEST(board_move_text, king_safety_and_checks_of_single_moves) {
  // Castling into an attacked square; a pinned rook along and off its line.
  board_state& b = test_board("4k1r1/8/8/8/4q3/8/4R3/R3K2R w KQ - 0 1");
  EXPECT_FALSE(keeps_king_safe(b, mv_make_kind(sq_e1, sq_g1, move_castle)));
  EXPECT_TRUE(keeps_king_safe(b, mv_make_kind(sq_e1, sq_c1, move_castle)));
  EXPECT_TRUE(keeps_king_safe(b, mv_make(0x58, 0x68)));   // e2e3
  EXPECT_TRUE(keeps_king_safe(b, mv_make(0x58, 0x78)));   // e2xe4
  EXPECT_FALSE(keeps_king_safe(b, mv_make(0x58, 0x57)));  // e2d2
  EXPECT_TRUE(keeps_king_safe(b, mv_make(sq_e1, sq_f1)));
}

TEST(board_move_text, gives_check_direct_discovered_and_special) {
  struct row {
    const char* fen;
    const char* move;
    bool check;
  };
  const row rows[] = {
      {"8/7k/8/8/8/3N4/8/KB6 w - - 0 1", "d3f4", true},   // uncovers the bishop
      {"8/7k/8/8/8/3N4/8/KR6 w - - 0 1", "d3f4", false},  // a rook on a diagonal uncovers nothing
      {"8/7k/8/8/8/3N4/8/KB6 w - - 0 1", "b1a2", false},   {"8/7k/8/8/8/3N4/8/KB6 w - - 0 1", "d3f2", true},
      {"8/7k/8/8/8/3N4/8/KB6 w - - 0 1", "d3e5", true},  // uncovers, and the knight does not matter
      {"8/7k/8/8/8/8/8/KR6 w - - 0 1", "b1h1", true},      {"8/7k/8/8/8/8/8/KR6 w - - 0 1", "b1b7", true},
      {"8/7k/8/8/8/8/8/KR6 w - - 0 1", "b1b8", false},     {"8/7k/8/6P1/8/8/8/K7 w - - 0 1", "g5g6", true},
      {"8/7k/8/7P/8/8/8/K7 w - - 0 1", "h5h6", false},     {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", true},   {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", false},
      {"k7/8/8/3pP3/8/8/8/4K2B w - d6 0 1", "e5d6", true},  // en passant opens the long diagonal
  };
  for (const row& r : rows) {
    board_state& b = test_board(r.fen);
    const int mv = legal_move(b, r.move);
    ASSERT_NE(mv, no_move) << r.fen << " " << r.move;
    EXPECT_EQ(gives_check(b, mv), r.check) << r.fen << " " << r.move;
  }
}

TEST(board_move_text, fifty_move_rule_gives_way_to_mate) {
  struct row {
    const char* fen;
    bool draw;
  };
  const row rows[] = {
      {"7k/8/8/8/8/8/8/K5R1 w - - 99 80", false},  {"7k/8/8/8/8/8/8/K5R1 w - - 100 80", true},
      {"7k/8/8/8/8/8/8/K6R b - - 100 80", true},    // in check, but the king can step aside
      {"R6k/8/6K1/8/8/8/8/8 b - - 100 80", false},  // mate comes first
      {"R6k/8/6K1/8/8/8/8/8 b - - 101 80", true},  {"7k/8/8/8/8/8/8/K5R1 w - - 4000 80", true},
  };
  for (const row& r : rows) EXPECT_EQ(is_fifty_move_draw(test_board(r.fen)), r.draw) << r.fen;
}

TEST(board_move_text, repetition_looks_back_only_over_reversible_moves) {
  board_state& b = test_board(start_fen);
  play(b, {"g1f3", "g8f6", "f3g1"});
  EXPECT_FALSE(is_repetition(b));
  play(b, {"f6g8"});
  EXPECT_TRUE(is_repetition(b));
  play(b, {"e2e4"});
  EXPECT_FALSE(is_repetition(b));
  play(b, {"g8f6", "g1f3", "f6g8", "f3g1"});
  EXPECT_TRUE(is_repetition(b));  // same position as after e2e4, four plies back

  // A null move restarts the clock: nothing before it is compared.
  board_state& c = test_board(start_fen);
  play(c, {"g1f3", "g8f6"});
  null_undo nu;
  make_null(c, nu);
  play(c, {"f6g8", "f3g1"});
  EXPECT_FALSE(is_repetition(c));

  // A set-up clock puts zero keys behind the position; they never match,
  // and a clock larger than the stack is never followed below its start.
  board_state& d = test_board("4k3/8/8/8/8/8/8/4K2R w - - 60 1");
  EXPECT_EQ(d.history_size, 60);
  EXPECT_FALSE(is_repetition(d));
  play(d, {"h1h2", "e8d8", "h2h1", "d8e8"});
  EXPECT_TRUE(is_repetition(d));
  d.history_size = 2;  // as after a trimmed history
  EXPECT_FALSE(is_repetition(d));
}
