// Making and unmaking moves: exact restoration, incremental quantities equal
// to the from-scratch ones, and the rules of single moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "eval/piece_square.h"
#include "support/board_helpers.h"

namespace {
const char* const game_starts[] = {
    start_fen,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/1P6/8/3pP3/8/8/6p1/4K2R w K d6 0 1",
    // Lists of eleven men: taking or putting back a man near a list's head
    // shifts more entries than one run of a list shift moves.
    "qqqqrbnk/P7/rbn5/8/8/RBN5/8/QQQQRBNK w - - 0 1",
};

// The men of colour attacking sq, found by walking out from sq on the
// mailbox: the two pawn squares (the one towards the h-file first), then the
// pieces in list order, with the step from sq towards each slider (0 for
// the others), as find_checkers lists checkers.
struct walk_attackers {
  std::vector<int> squares;
  std::vector<int> steps;
};

walk_attackers attackers_by_walk(const board_state& b, int sq, int colour) {
  walk_attackers found;
  const int inc = colour == white ? 16 : -16;
  for (int from : {sq - inc + 1, sq - inc - 1})
    if (b.occupant[from] == pawn_code[colour]) {
      found.squares.push_back(from);
      found.steps.push_back(0);
    }
  std::vector<std::pair<int, std::pair<int, int>>> pieces;  // list index, square, step
  auto record = [&](int from, int step) { pieces.push_back({b.list_index[from], {from, step}}); };
  for (int step : {-33, -31, -18, -14, 14, 18, 31, 33})
    if (b.occupant[sq + step] == (colour == white ? white_knight : black_knight)) record(sq + step, 0);
  for (int step : {-17, -16, -15, -1, 1, 15, 16, 17}) {
    const bool diagonal = step == -17 || step == -15 || step == 15 || step == 17;
    int s = sq + step;
    while (b.occupant[s] == 0) s += step;
    const int man = b.occupant[s];
    if (man == edge_code || !code_has_colour(man, colour)) continue;
    const bool slides = diagonal ? (man & flag_bishop) != 0 : (man & flag_rook) != 0;
    if (slides) record(s, step);
    else if (code_is_king(man) && s == sq + step) record(s, 0);
  }
  std::sort(pieces.begin(), pieces.end());
  for (const auto& p : pieces) {
    found.squares.push_back(p.second.first);
    found.steps.push_back(p.second.second);
  }
  return found;
}

// Every square of the board against the walk for both colours, and the
// checkers of a full look (no last move to go by) against the walk's.
void expect_attacks_as_walked(board_state& b, const std::string& where) {
  for (int sq = 0; sq < 256; ++sq) {
    if (!sq_on_board(sq)) continue;
    for (int colour : {white, black})
      ASSERT_EQ(sq_attacked_by(b, sq, colour), !attackers_by_walk(b, sq, colour).squares.empty())
          << where << " square " << sq << " colour " << colour;
  }
  const int saved = b.last_move;
  b.last_move = 0;
  attack_info info;
  find_checkers(b, info);
  b.last_move = saved;
  const int me = b.side_to_move;
  walk_attackers walk = attackers_by_walk(b, b.piece_list[me][0], me ^ 1);
  // The walk finds the enemy king too; find_checkers never names it.
  for (std::size_t i = 0; i < walk.squares.size(); ++i)
    if (code_is_king(b.occupant[walk.squares[i]])) {
      walk.squares.erase(walk.squares.begin() + static_cast<std::ptrdiff_t>(i));
      walk.steps.erase(walk.steps.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  ASSERT_EQ(info.checker_count, static_cast<int>(walk.squares.size())) << where;
  for (int i = 0; i < 3; ++i) {
    const bool listed = i < info.checker_count;
    ASSERT_EQ(info.checker_sq[i], listed ? walk.squares[static_cast<std::size_t>(i)] : 0) << where << " checker " << i;
    ASSERT_EQ(info.checker_step[i], listed ? walk.steps[static_cast<std::size_t>(i)] : 0) << where << " checker " << i;
  }
}

struct table_guard {
  table_guard() { build_sq_bonus_from(100, 100, 100); }
  ~table_guard() { build_sq_bonus_from(100, 100, 100); }
};
}  // namespace

TEST(board_make_move, every_legal_move_is_undone_exactly_in_random_games) {
  table_guard tables;
  std::mt19937 random(12345);
  std::unique_ptr<board_state> before(new board_state());
  for (const char* fen : game_starts) {
    for (int game = 0; game < 3; ++game) {
      board_state& b = test_board(fen);
      for (int ply = 0; ply < 120; ++ply) {
        move_list list;
        list_legal(b, list);
        if (list.count == 0) break;
        std::memcpy(before.get(), &b, sizeof(board_state));
        for (int i = 0; i < list.count; ++i) {
          const int mv = list.moves[i];
          const std::uint64_t predicted = key_after_move(b, mv);
          undo_record undo;
          make_move(b, mv, undo);
          ASSERT_EQ(board_inconsistency(b), "") << fen << " ply " << ply << " " << move_string(mv);
          ASSERT_EQ(b.hash_key, predicted) << fen << " ply " << ply << " " << move_string(mv);
          ASSERT_EQ(b.history_size, before->history_size + 1);
          ASSERT_EQ(b.key_history[before->history_size], before->hash_key);
          // The checkers found from the last move must be those of a full look.
          attack_info after_move, full_look;
          find_checkers(b, after_move);
          b.last_move = 0;
          find_checkers(b, full_look);
          b.last_move = mv;
          ASSERT_EQ(std::memcmp(&after_move, &full_look, sizeof after_move), 0)
              << fen << " ply " << ply << " " << move_string(mv);
          unmake_move(b, mv, undo);
          ASSERT_EQ(board_difference(b, *before), "") << fen << " ply " << ply << " " << move_string(mv);
        }
        expect_attacks_as_walked(b, std::string(fen) + " ply " + std::to_string(ply));
        null_undo nu;
        make_null(b, nu);
        ASSERT_EQ(b.hash_key, full_hash(b));
        expect_attacks_as_walked(b, std::string(fen) + " ply " + std::to_string(ply) + " after a null move");
        ASSERT_EQ(b.halfmove_clock, 0);
        unmake_null(b, nu);
        ASSERT_EQ(board_difference(b, *before), "");
        const int mv = list.moves[random() % static_cast<unsigned>(list.count)];
        undo_record undo;
        make_move(b, mv, undo);
      }
    }
  }
}

TEST(board_make_move, castling_rights_follow_king_and_rook_moves_and_captures) {
  struct row {
    const char* fen;
    const char* move;
    int rights;
  };
  const char* both = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const row rows[] = {
      {both, "h1h2", 14},
      {both, "a1a2", 13},
      {both, "e1f1", 12},
      {both, "e1g1", 12},
      {both, "a1a8", 7 - 2 + 0},
      {both, "h1h8", 15 - 1 - 4},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", 15 - 8 - 2},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", 3},
  };
  for (const row& r : rows) {
    board_state& b = test_board(r.fen);
    const int mv = legal_move(b, r.move);
    ASSERT_NE(mv, no_move) << r.move;
    undo_record undo;
    make_move(b, mv, undo);
    EXPECT_EQ(b.castle_rights, r.rights) << r.move;
    EXPECT_EQ(b.hash_key, full_hash(b)) << r.move;
  }
  // Castling moves the rook too.
  board_state& b = test_board(both);
  undo_record undo;
  make_move(b, legal_move(b, "e1c1"), undo);
  EXPECT_EQ(b.occupant[sq_d1], white_rook);
  EXPECT_EQ(b.occupant[sq_a1], 0);
  EXPECT_EQ(b.occupant[sq_c1], white_king);
}

TEST(board_make_move, en_passant_square_only_when_the_capture_exists) {
  board_state& b = test_board(start_fen);
  undo_record undo;
  make_move(b, legal_move(b, "e2e4"), undo);
  EXPECT_EQ(b.ep_target, 0);
  for (const char* text : {"g8f6", "e4e5", "d7d5"}) make_move(b, legal_move(b, text), undo);
  EXPECT_EQ(b.ep_target, 0x97);  // d6
  EXPECT_EQ(b.hash_key, full_hash(b));
  const int ep = legal_move(b, "e5d6");
  ASSERT_TRUE(mv_is_en_passant(ep));
  make_move(b, ep, undo);
  EXPECT_EQ(b.occupant[0x87], 0);  // the pawn on d5 is gone
  EXPECT_EQ(b.occupant[0x97], white_pawn);
  EXPECT_EQ(b.recapture_sq, 0x97);
  EXPECT_EQ(b.halfmove_clock, 0);
  EXPECT_EQ(b.pawn_count[black], 7);
  EXPECT_EQ(board_inconsistency(b), "");
}

TEST(board_make_move, promotions_and_clocks) {
  // b7 takes a8 and promotes: queen lands right after the king and queens.
  board_state& b = test_board("r3k3/1P6/8/8/8/8/8/R3K2Q w - - 3 1");
  undo_record undo;
  const int mv = legal_move(b, "b7a8q");
  ASSERT_NE(mv, no_move);
  make_move(b, mv, undo);
  EXPECT_TRUE(undo.captured);
  EXPECT_EQ(undo.captured_code, black_rook);
  EXPECT_EQ(undo.promoted_pawn_index, 0);
  EXPECT_EQ(b.recapture_sq, sq_a8);
  EXPECT_EQ(b.piece_list[white][0], sq_e1);
  EXPECT_EQ(b.piece_list[white][1], sq_h1);  // the older queen
  EXPECT_EQ(b.piece_list[white][2], sq_a8);
  EXPECT_EQ(b.piece_list[white][3], sq_a1);
  EXPECT_EQ(b.halfmove_clock, 0);
  EXPECT_EQ(b.kind_count[kind_white_queen], 2);
  EXPECT_EQ(b.kind_count[kind_white_pawn], 0);
  EXPECT_EQ(b.material_sum[white], 2500);
  EXPECT_EQ(board_inconsistency(b), "");

  // A knight promotion goes behind the rook; a quiet promotion still sets
  // the recapture square.
  board_state& c = test_board("4k3/1P6/8/8/8/8/8/R3K3 w - - 3 1");
  make_move(c, legal_move(c, "b7b8n"), undo);
  EXPECT_EQ(c.recapture_sq, 0xB5);
  EXPECT_EQ(c.piece_list[white][2], 0xB5);
  EXPECT_FALSE(undo.captured);
  EXPECT_EQ(board_inconsistency(c), "");

  // A quiet piece move counts the clock up and clears the recapture square.
  board_state& d = test_board("4k3/8/8/8/8/8/8/R3K3 w - - 3 1");
  make_move(d, legal_move(d, "a1a5"), undo);
  EXPECT_EQ(d.halfmove_clock, 4);
  EXPECT_EQ(d.recapture_sq, 0);
  EXPECT_EQ(d.last_mover, white_rook);
}

TEST(board_make_move, piece_square_sums_follow_the_tables) {
  table_guard tables;
  // Boards set up before the tables exist are brought in line by a refresh.
  build_sq_bonus_from(0, 0, 0);
  board_state& b = test_board("4k3/8/8/8/3N4/8/8/4K3 w - - 0 1");
  EXPECT_EQ(b.pst_opening, 0);
  build_sq_bonus_from(100, 100, 100);
  board_refresh_pst(b);
  EXPECT_EQ(b.pst_opening, sq_bonus[kind_white_knight][27].opening + sq_bonus[kind_white_king][4].opening +
                               sq_bonus[kind_black_king][60].opening);
  EXPECT_EQ(board_inconsistency(b), "");
  EXPECT_EQ(test_board(start_fen).pst_opening, 0);
  EXPECT_EQ(test_board(start_fen).pst_endgame, 0);
}

// The sanitizer build asserts make_move's contract: only a move the
// pseudo-legal generators could give may be made.
TEST(board_make_move, checked_build_refuses_moves_the_board_cannot_make) {
  if (!board_checks) GTEST_SKIP() << "only the sanitizer build checks make_move's moves";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct refused_case {
    const char* fen;
    int move;
    const char* why;
  };
  const int e2 = sq_make(8, 5), e3 = sq_make(8, 6), e5 = sq_make(8, 8), e7 = sq_make(8, 10);
  const int d3 = sq_make(7, 6), f3 = sq_make(9, 6);
  const refused_case cases[] = {
      {start_fen, mv_make(e2, e5), "a pawn three squares ahead"},
      {start_fen, mv_make(e7, e5), "a man of the side not to move"},
      {start_fen, mv_make(sq_d1, d3), "a queen through its own pawn"},
      {start_fen, mv_make(e3, e5), "an empty origin"},
      {start_fen, mv_make(sq_b1, sq_d1), "onto a man of its own side"},
      {start_fen, mv_make_kind(e2, f3, move_en_passant), "en passant without the square"},
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", mv_make_kind(sq_e1, sq_g1, move_castle), "castling without the right"},
  };
  for (const refused_case& c : cases) {
    board_state board;
    board_from_fen(board, c.fen);
    undo_record undo;
    EXPECT_DEATH(make_move(board, c.move, undo), "move_fits_board") << c.why;
  }
}
