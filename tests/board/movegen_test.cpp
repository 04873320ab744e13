// Move generation: exact orders where they matter, the legal list on small
// positions that show each rule, and the generators checked against each
// other and against make-and-test over random games.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "board/occupancy.h"
#include "board/slider_sets.h"
#include "support/board_helpers.h"

namespace {
using texts = std::vector<std::string>;

texts generated(void (*gen)(const board_state&, move_list&), const board_state& b) {
  move_list list;
  list.count = 0;
  gen(b, list);
  return texts_of(list);
}

std::set<int> as_set(const move_list& list) { return std::set<int>(list.moves, list.moves + list.count); }

bool attacked_after(board_state& b, int mv) {
  const int me = b.side_to_move;
  undo_record undo;
  make_move(b, mv, undo);
  const bool attacked = sq_attacked_by(b, b.piece_list[me][0], me ^ 1);
  unmake_move(b, mv, undo);
  return attacked;
}

bool checks_after(board_state& b, int mv) {
  const int me = b.side_to_move;
  undo_record undo;
  make_move(b, mv, undo);
  const bool check = sq_attacked_by(b, b.piece_list[me ^ 1][0], me);
  unmake_move(b, mv, undo);
  return check;
}
}  // namespace

TEST(board_movegen, start_position_orders) {
  board_state& b = test_board(start_fen);
  EXPECT_EQ(legal_texts(b).size(), 20u);
  const texts quiets = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4",
                        "d2d3", "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
  EXPECT_EQ(generated(list_quiets, b), quiets);
  EXPECT_EQ(legal_texts(b), quiets);
  EXPECT_TRUE(generated(list_captures, b).empty());
}

TEST(board_movegen, piece_and_pawn_orders) {
  // Pieces in list order (king, queen, rook, bishop, knight), directions in
  // step order, slider squares nearest first, rays ending in a capture.
  board_state& b = test_board("4k3/8/8/8/1p6/8/8/QB1NK3 w - - 0 1");
  const texts all = {"e1f1", "e1d2", "e1e2", "e1f2", "a1a2", "a1a3", "a1a4", "a1a5", "a1a6", "a1a7",
                     "a1a8", "a1b2", "a1c3", "a1d4", "a1e5", "a1f6", "a1g7", "a1h8", "b1a2", "b1c2",
                     "b1d3", "b1e4", "b1f5", "b1g6", "b1h7", "d1b2", "d1f2", "d1c3", "d1e3"};
  EXPECT_EQ(generated(list_all_pseudo, b), all);
  // Captures before push promotions, promotions queen, knight, rook, bishop.
  board_state& c = test_board("1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(generated(list_captures, c),
            (texts{"a7b8q", "a7b8n", "a7b8r", "a7b8b", "a7a8q", "a7a8n", "a7a8r", "a7a8b"}));
  board_state& d = test_board("4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1");
  EXPECT_EQ(generated(list_captures, d),
            (texts{"a2b1q", "a2b1n", "a2b1r", "a2b1b", "a2a1q", "a2a1n", "a2a1r", "a2a1b"}));
  EXPECT_TRUE(generated(list_quiets, d).size() > 0);
  for (const std::string& t : generated(list_quiets, d)) EXPECT_NE(t.substr(0, 2), "a2");
}

TEST(board_movegen, evasion_order) {
  // King steps in step order (not onto the checking file), then the
  // checker taken by pieces in list order, then interpositions from the
  // king outwards, pieces in list order on each; the pinned knight never.
  board_state& b = test_board("1k2r3/8/5N2/bB5R/Q7/8/3N4/4K3 w - - 0 1");
  attack_info info;
  find_checkers(b, info);
  ASSERT_EQ(info.checker_count, 1);
  move_list evasions;
  list_evasions(b, evasions, info);
  EXPECT_EQ(texts_of(evasions), (texts{"e1d1", "e1f1", "e1f2", "b5e8", "f6e8", "b5e2", "a4e4", "f6e4", "h5e5"}));
  EXPECT_TRUE(has_evasion(b, info));
}

TEST(board_movegen, quiet_check_order) {
  // Discovering men first, in the list order of the sliders behind them (the
  // rook's knight before the bishop's), each man's moves in step order; a
  // castling last, where its rook checks along its new file.
  board_state& b = test_board("4k3/8/2N5/8/B3N3/8/8/K3R3 w - - 0 1");
  move_list checks;
  checks.count = 0;
  list_quiet_checks(b, checks);
  EXPECT_EQ(texts_of(checks), (texts{"e4d2", "e4f2", "e4c3", "e4g3", "e4c5", "e4g5", "e4d6", "e4f6", "c6b4", "c6d4",
                                     "c6a5", "c6e5", "c6a7", "c6e7", "c6b8", "c6d8"}));
  board_state& c = test_board("5k2/8/8/8/8/8/8/4K2R w K - 0 1");
  checks.count = 0;
  list_quiet_checks(c, checks);
  EXPECT_EQ(texts_of(checks), (texts{"h1f1", "h1h8", "e1g1"}));
  // Castling away from the enemy king's lines checks nothing.
  board_state& d = test_board("6k1/8/8/8/8/8/8/4K2R w K - 0 1");
  checks.count = 0;
  list_quiet_checks(d, checks);
  EXPECT_EQ(texts_of(checks), (texts{"h1g1", "h1h8"}));
}

TEST(board_movegen, legal_lists_of_positions_that_show_a_rule) {
  struct row {
    const char* fen;
    texts moves;
  };
  const row rows[] = {
      // A king never steps straight away from a checking slider.
      {"4k3/8/8/8/4K3/8/2b5/8 w - - 0 1", {"e4d4", "e4d5", "e4e3", "e4e5", "e4f3", "e4f4"}},
      // Double check: only king moves.
      {"4k3/8/8/8/6B1/5n2/8/4K2r w - - 0 1", {"e1e2", "e1f2"}},
      // En passant pinned along the rank is not legal.
      {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", {"a5a4", "a5a6", "a5b6", "b5b6"}},
      // Taking en passant the pawn that checks.
      {"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", {"c5b4", "c5c4", "c5b5", "c5d5", "c5b6", "c5c6", "c5d6", "e4d3", "c5d4"}},
      // A pinned piece stays on its line.
      {"4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", {"e1d1", "e1f1", "e1d2", "e1f2", "e2e3", "e2e4", "e2e5", "e2e6", "e2e7"}},
      // Castling: through an attacked square no, into one the legality test
      // removes, out of check never; a pawn on g2 stops the short castle.
      {"4k3/8/8/8/8/8/6p1/4K2R w K - 0 1",
       {"e1d1", "e1d2", "e1e2", "e1f2", "h1g1", "h1f1", "h1h2", "h1h3", "h1h4", "h1h5", "h1h6", "h1h7", "h1h8"}},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",
       {"e1d1", "e1d2", "e1e2", "e1f2", "e1f1", "a1a2", "a1a3", "a1a4", "a1a5", "a1a6", "a1a7", "a1a8", "a1b1",
        "a1c1", "a1d1", "h1h2", "h1h3", "h1h4", "h1h5", "h1h6", "h1h7", "h1h8", "h1g1", "h1f1", "e1g1", "e1c1"}},
      {"4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1",
       {"e1d1", "e1d2", "e1e2", "a1a2", "a1a3", "a1a4", "a1a5", "a1a6", "a1a7", "a1a8", "a1b1", "a1c1",
        "a1d1", "h1h2", "h1h3", "h1h4", "h1h5", "h1h6", "h1h7", "h1h8", "h1g1", "h1f1", "e1c1"}},
      {"4k1r1/8/8/8/8/8/8/R3K2R w KQ - 0 1",
       {"e1d1", "e1d2", "e1e2", "e1f2", "e1f1", "a1a2", "a1a3", "a1a4", "a1a5", "a1a6", "a1a7", "a1a8", "a1b1",
        "a1c1", "a1d1", "h1h2", "h1h3", "h1h4", "h1h5", "h1h6", "h1h7", "h1h8", "h1g1", "h1f1", "e1c1"}},
      {"4k3/4r3/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1d1", "e1d2", "e1f2", "e1f1"}},
      // Long castling needs b1 empty, not safe: a rook on b8 does not stop it.
      {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1",
       {"e1d1", "e1d2", "e1e2", "e1f2", "e1f1", "a1a2", "a1a3", "a1a4", "a1a5", "a1a6", "a1a7", "a1a8", "a1b1", "a1c1",
        "a1d1", "e1c1"}},
  };
  for (const row& r : rows) {
    board_state& b = test_board(r.fen);
    EXPECT_EQ(sorted(legal_texts(b)), sorted(r.moves)) << r.fen;
  }
}

TEST(board_movegen, checkers_are_listed_pawns_first_then_in_piece_list_order) {
  board_state& b = test_board("4r2k/8/8/8/8/3n4/8/4K3 w - - 0 1");
  attack_info info;
  find_checkers(b, info);
  ASSERT_EQ(info.checker_count, 2);
  EXPECT_EQ(info.checker_sq[0], 0xB8);  // rook e8
  EXPECT_EQ(info.checker_step[0], 16);
  EXPECT_EQ(info.checker_sq[1], 0x67);  // knight d3
  EXPECT_EQ(info.checker_step[1], 0);
  EXPECT_EQ(info.checker_sq[2], 0);

  board_state& c = test_board("7k/8/8/8/8/8/3p4/1q2K3 w - - 0 1");
  find_checkers(c, info);
  ASSERT_EQ(info.checker_count, 2);
  EXPECT_EQ(info.checker_sq[0], 0x57);  // pawn d2 before the queen
  EXPECT_EQ(info.checker_sq[1], sq_b1);
  EXPECT_EQ(info.checker_step[1], -1);
}

// After a move, the checkers come from the man it moved and the slider
// behind the square it left: each alone, both, or none.
TEST(board_movegen, checkers_after_a_move) {
  struct row {
    const char* fen;
    const char* move;
    std::vector<std::pair<std::string, int>> checkers;  // square, step from the king
  };
  const row rows[] = {
      {"8/7k/8/8/8/3N4/8/1B2K3 w - - 0 1", "d3e5", {{"b1", -17}}},
      {"4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1", "e4d6", {{"e1", -16}, {"d6", 0}}},
      {"7k/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", {{"a8", -1}}},
      {"8/8/3k4/8/4P3/8/8/4K3 w - - 0 1", "e4e5", {{"e5", 0}}},
      {"8/8/3k4/8/8/8/4P3/4K3 w - - 0 1", "e2e3", {}},
      {"4r2k/8/8/8/4n3/8/8/4K3 b - - 0 1", "e4c5", {{"e8", 16}}},
      {"4r2k/8/8/4n3/8/8/8/4K3 b - - 0 1", "e5f3", {{"e8", 16}, {"f3", 0}}},
  };
  auto square = [](const std::string& text) { return sq_a1 + (text[0] - 'a') + 16 * (text[1] - '1'); };
  for (const row& r : rows) {
    board_state& b = test_board(r.fen);
    const int mv = parse_move_text(r.move, b);
    undo_record undo;
    make_move(b, mv, undo);
    attack_info info;
    find_checkers(b, info);
    ASSERT_EQ(info.checker_count, static_cast<int>(r.checkers.size())) << r.fen << " " << r.move;
    for (int i = 0; i < 3; ++i) {
      const bool listed = i < static_cast<int>(r.checkers.size());
      EXPECT_EQ(info.checker_sq[i], listed ? square(r.checkers[i].first) : 0) << r.fen << " " << r.move;
      EXPECT_EQ(info.checker_step[i], listed ? r.checkers[i].second : 0) << r.fen << " " << r.move;
    }
  }
}

// The slider reach sets equal a square-by-square walk of each line, on
// random boards from nearly empty to nearly full.
TEST(board_movegen, slider_reach_sets_match_a_walk) {
  auto walk = [](int i, square_set occupied, const int(&steps)[4][2]) {
    square_set reach = 0;
    for (const auto& step : steps) {
      int file = (i & 7) + step[0], rank = (i >> 3) + step[1];
      for (; file >= 0 && file < 8 && rank >= 0 && rank < 8; file += step[0], rank += step[1]) {
        reach |= square_set{1} << (8 * rank + file);
        if (occupied >> (8 * rank + file) & 1) break;
      }
    }
    return reach;
  };
  constexpr int straight[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  constexpr int diagonal[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  std::mt19937_64 random(2024);
  for (int round = 0; round < 2000; ++round) {
    // One to four random sets and-ed or or-ed: densities from 1/16 to 15/16.
    square_set occupied = random();
    for (int k = round % 4; k > 0; --k) occupied = round & 4 ? occupied | random() : occupied & random();
    for (int i = 0; i < 64; ++i) {
      ASSERT_EQ(straight_reach_set(i, occupied), walk(i, occupied, straight)) << i << " " << occupied;
      ASSERT_EQ(diagonal_reach_set(i, occupied), walk(i, occupied, diagonal)) << i << " " << occupied;
    }
  }
}

TEST(board_movegen, pins) {
  struct row {
    const char* fen;
    int square;
    bool pinned;
  };
  const row rows[] = {
      {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", 0x58, true},
      {"7k/4R3/8/8/8/8/4N3/4K3 w - - 0 1", 0x58, false},     // the slider is our own
      {"4k3/4r3/8/8/4B3/8/4N3/4K3 w - - 0 1", 0x58, false},  // two men shield the king
      {"4k3/4b3/8/8/8/8/4N3/4K3 w - - 0 1", 0x58, false},    // a bishop does not pin along a file
      {"4k3/8/8/b7/8/8/3N4/4K3 w - - 0 1", 0x57, true},
      {"4k3/8/8/8/8/8/r2NK3/8 w - - 0 1", 0x57, true},
  };
  for (const row& r : rows) {
    board_state& b = test_board(r.fen);
    EXPECT_EQ(pinned_to_king(b, r.square, white), r.pinned) << r.fen;
    EXPECT_EQ((pinned_men(b, white) & sq_set[r.square]) != 0, r.pinned) << r.fen;
  }
}

// Over random games from varied positions: the legal list equals the
// pseudo-legal moves that survive make-and-test; the staged generators
// partition the full list (the quiets scored by their mover's history
// row); the pinned men's set names the men pinned_to_king names; evasions,
// quiet checks, gives_check, keeps_king_safe and has_evasion agree with
// making the move.
TEST(board_movegen, generators_agree_with_make_and_test) {
  const char* starts[] = {
      start_fen,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "3k4/8/8/2pP4/8/8/8/4K2B w - c6 0 1",
  };
  std::mt19937 random(777);
  int checks_seen = 0, quiet_checks_seen = 0;
  for (const char* fen : starts) {
    for (int game = 0; game < 4; ++game) {
      board_state& b = test_board(fen);
      for (int ply = 0; ply < 100; ++ply) {
        move_list pseudo;
        pseudo.count = 0;
        list_all_pseudo(b, pseudo);
        list_en_passant(b, pseudo);
        attack_info info;
        find_checkers(b, info);
        const bool check = info.checker_count > 0;
        ASSERT_EQ(check, in_check(b));
        {
          // The checkers from scratch, in walk order: the pawns (the one
          // towards the h-file first), then the pieces in list order.
          const int me = b.side_to_move;
          const int k = b.piece_list[me][0];
          std::vector<int> squares, steps;
          for (int from : {k - pawn_step[me ^ 1] + 1, k - pawn_step[me ^ 1] - 1})
            if (b.occupant[from] == pawn_code[me ^ 1]) {
              squares.push_back(from);
              steps.push_back(0);
            }
          for (const int* p = &b.piece_list[me ^ 1][1]; *p != 0; ++p)
            if (man_attacks(b, b.occupant[*p], *p, k)) {
              squares.push_back(*p);
              steps.push_back(code_is_slider(b.occupant[*p]) ? -delta_line_step[k - *p + delta_offset] : 0);
            }
          ASSERT_EQ(info.checker_count, static_cast<int>(squares.size())) << fen << " ply " << ply;
          for (int i = 0; i < 3; ++i) {
            const bool listed = i < static_cast<int>(squares.size());
            ASSERT_EQ(info.checker_sq[i], listed ? squares[i] : 0) << fen << " ply " << ply;
            ASSERT_EQ(info.checker_step[i], listed ? steps[i] : 0) << fen << " ply " << ply;
          }
        }
        for (int colour : {white, black}) {
          square_set pinned = 0;
          for (int sq = 0; sq < 256; ++sq) {
            if (!sq_on_board(sq) || !code_has_colour(b.occupant[sq], colour)) continue;
            // The quick test never rules out a line the walk finds uncovered.
            const int k = b.piece_list[colour][0];
            if (line_uncovered(b, sq, k, colour ^ 1) != 0) {
              ASSERT_TRUE(pin_possible(b, sq, k, colour ^ 1)) << fen << " ply " << ply;
            }
            if (pinned_to_king(b, sq, colour)) pinned |= sq_set[sq];
          }
          ASSERT_EQ(pinned_men(b, colour), pinned) << fen << " ply " << ply;
        }
        if (!check) list_castlings(b, pseudo);

        std::set<int> legal;
        for (int i = 0; i < pseudo.count; ++i) {
          const int mv = pseudo.moves[i];
          const bool safe = !attacked_after(b, mv);
          if (!check) {
            ASSERT_EQ(keeps_king_safe(b, mv), safe) << fen << " " << move_string(mv);
          }
          if (safe) legal.insert(mv);
          ASSERT_TRUE(hash_move_ok(b, mv)) << move_string(mv);
          ASSERT_EQ(gives_check(b, mv), checks_after(b, mv)) << fen << " " << move_string(mv);
        }
        move_list list;
        list_legal(b, list);
        ASSERT_EQ(as_set(list), legal) << fen << " ply " << ply;
        ASSERT_EQ(static_cast<int>(legal.size()), list.count);  // no duplicates
        ASSERT_EQ(count_legal(b), list.count) << fen << " ply " << ply;

        if (check) {
          ++checks_seen;
          move_list evasions;
          list_evasions(b, evasions, info);
          ASSERT_EQ(as_set(evasions), legal) << fen << " ply " << ply;
          ASSERT_EQ(has_evasion(b, info), !legal.empty());
        } else {
          // Captures + quiets + en passant = the full pseudo-legal list,
          // each stage in the order the full list has its moves (the
          // picker's stable sort keeps it among equal scores).
          std::vector<int> capture_order, quiet_order;
          for (int i = 0; i < pseudo.count; ++i) {
            const int mv = pseudo.moves[i];
            if (mv_is_en_passant(mv)) continue;
            const bool takes = !mv_is_castle(mv) && b.occupant[mv_to(mv)] != 0;
            (takes || mv_is_promotion(mv) ? capture_order : quiet_order).push_back(mv);
          }
          move_list staged;
          staged.count = 0;
          list_captures(b, staged);
          for (int i = 0; i < staged.count; ++i) {
            const int mv = staged.moves[i];
            ASSERT_TRUE(mv_is_promotion(mv) || b.occupant[mv_to(mv)] != 0) << move_string(mv);
            const int victim = b.occupant[mv_to(mv)];
            ASSERT_EQ(staged.scores[i], victim != 0 ? capture_rank(victim, b.occupant[mv_from(mv)])
                                                    : quiet_promotion_rank(mv_promo_code(mv)))
                << move_string(mv);
          }
          const int captures = staged.count;
          ASSERT_EQ(std::vector<int>(staged.moves, staged.moves + captures), capture_order) << fen << " ply " << ply;
          list_quiets(b, staged);
          ASSERT_EQ(std::vector<int>(staged.moves + captures, staged.moves + staged.count), quiet_order)
              << fen << " ply " << ply;
          for (int i = captures; i < staged.count; ++i) {
            const int mv = staged.moves[i];
            ASSERT_TRUE(!mv_is_promotion(mv) && b.occupant[mv_to(mv)] == 0) << move_string(mv);
            // The score is the mover's history row.
            ASSERT_EQ(staged.scores[i], history_row(code_to_kind[b.occupant[mv_from(mv)]])) << move_string(mv);
          }
          list_en_passant(b, staged);
          ASSERT_EQ(as_set(staged), as_set(pseudo));
          ASSERT_EQ(staged.count, pseudo.count);

          std::set<int> expected_checks;
          for (int i = 0; i < pseudo.count; ++i) {
            const int mv = pseudo.moves[i];
            if (legal.count(mv) && b.occupant[mv_to(mv)] == 0 && !mv_is_promotion(mv) && !mv_is_en_passant(mv) &&
                checks_after(b, mv))
              expected_checks.insert(mv);
          }
          move_list quiet_checks;
          quiet_checks.count = 0;
          list_quiet_checks(b, quiet_checks);
          // Compared among the legal moves: a king step next to the enemy
          // king "checks" but is never legal.
          std::set<int> legal_quiet_checks;
          for (int i = 0; i < quiet_checks.count; ++i) {
            const int mv = quiet_checks.moves[i];
            ASSERT_TRUE(hash_move_ok(b, mv) && !mv_is_promotion(mv) && b.occupant[mv_to(mv)] == 0);
            ASSERT_TRUE(checks_after(b, mv)) << move_string(mv);
            if (legal.count(mv)) legal_quiet_checks.insert(mv);
          }
          ASSERT_EQ(legal_quiet_checks, expected_checks) << fen << " ply " << ply;
          quiet_checks_seen += quiet_checks.count;
        }
        if (list.count == 0) break;
        undo_record undo;
        make_move(b, list.moves[random() % static_cast<unsigned>(list.count)], undo);
      }
    }
  }
  // The fixture must exercise the interesting branches.
  EXPECT_GT(checks_seen, 20);
  EXPECT_GT(quiet_checks_seen, 50);
}

TEST(board_movegen, en_passant_moves_always_pass_the_king_test) {
  // Out of check: the capture would open the rank to the rook.
  board_state& a = test_board("8/8/8/r1pPK3/8/8/8/7k w - c6 0 1");
  for (const std::string& t : legal_texts(a)) EXPECT_NE(t, "d5c6");
  // In check by the pawn: taking it en passant opens the bishop's diagonal.
  board_state& b = test_board("8/8/1b6/2pP4/3K4/8/8/7k w - c6 0 1");
  attack_info info;
  find_checkers(b, info);
  ASSERT_EQ(info.checker_count, 1);
  move_list evasions;
  list_evasions(b, evasions, info);
  EXPECT_EQ(sorted(texts_of(evasions)), sorted({"d4c3", "d4d3", "d4e3", "d4c4", "d4e4", "d4e5"}));
  EXPECT_EQ(sorted(legal_texts(b)), sorted(texts_of(evasions)));
  // A set-up check along the rank that en passant blocks.
  board_state& d = test_board("8/8/K6r/3pP3/8/8/8/7k w - d6 0 1");
  EXPECT_EQ(sorted(legal_texts(d)), sorted({"a6a5", "a6a7", "a6b5", "a6b7", "e5d6", "e5e6"}));
  find_checkers(d, info);
  EXPECT_TRUE(has_evasion(d, info));
}

TEST(board_movegen, mate_and_the_last_way_out) {
  struct row {
    const char* fen;
    texts moves;  // all legal moves; none means mate
  };
  const row rows[] = {
      {"R6k/8/6K1/8/8/8/8/8 b - - 0 1", {}},
      {"6rk/5Npp/8/8/8/8/8/K7 b - - 0 1", {}},  // smothered
      {"k7/8/8/8/8/8/PP6/K6r w - - 0 1", {}},
      {"k7/8/8/8/8/2R5/PP6/K6r w - - 0 1", {"c3c1"}},  // only the block
      {"k7/8/8/8/8/8/PP5R/K6r w - - 0 1", {"h2h1"}},   // only the capture
      {"k7/8/8/8/8/8/PP1N4/K6r w - - 0 1", {"d2b1", "d2f1"}},
  };
  for (const row& r : rows) {
    board_state& b = test_board(r.fen);
    attack_info info;
    find_checkers(b, info);
    ASSERT_EQ(info.checker_count, 1) << r.fen;
    EXPECT_EQ(sorted(legal_texts(b)), sorted(r.moves)) << r.fen;
    EXPECT_EQ(has_evasion(b, info), !r.moves.empty()) << r.fen;
  }
}
