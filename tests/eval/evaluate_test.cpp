// The static evaluation: worked figures, patterns, passed pawns, king
// shelter, lazy exits, option switches, scaling, clamping and colour symmetry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "board/attacks.h"
#include "board/board.h"
#include "board/types.h"
#include "control/search_state.h"
#include "eval/evaluate.h"
#include "eval/king_shelter.h"
#include "eval/material.h"
#include "support/eval_positions.h"

namespace {

constexpr int full_alpha = -30000;
constexpr int full_beta = 30000;

// A middlegame where every term group but the patterns is at work: white has
// a passed a-pawn, an isolated d-pawn, and a knight and bishop bearing on
// the black king.
const char* const busy_fen = "2rq1rk1/2p1bppp/4pn2/P2n2N1/3P4/2NB4/1P1Q1PPP/2R2RK1 w - - 0 1";

eval_breakdown explain(const std::string& fen, int alpha = full_alpha, int beta = full_beta) {
  auto board = eval_board(fen);
  eval_breakdown terms;
  evaluate_explained(*board, alpha, beta, threads[0].search.eval, terms);
  return terms;
}

int eval_of(const std::string& fen, int alpha = full_alpha, int beta = full_beta, int thread = 0) {
  auto board = eval_board(fen);
  return evaluate(*board, alpha, beta, threads[thread].search.eval);
}

TEST(eval_evaluate, start_position_is_the_tempo_for_either_side) {
  eval_restore_defaults();
  EXPECT_EQ(eval_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 20);
  EXPECT_EQ(eval_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), 20);
}

TEST(eval_evaluate, equal_queens_or_rooks_alone_are_zero_at_once) {
  eval_restore_defaults();
  for (const char* fen : {"3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", "3rk3/8/8/8/8/8/8/R3K3 b - - 0 1"}) {
    const eval_breakdown t = explain(fen);
    EXPECT_EQ(t.score, 0) << fen;
    EXPECT_EQ(t.exit_step, 2) << fen;
  }
}

struct pattern_case {
  const char* name;
  const char* fen;
  int opening;
  int endgame;
};

const pattern_case pattern_cases[] = {
    {"none", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0},
    {"bishop_a7_pawn_b6", "4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", -100, -100},
    // b8/c7 belongs to the same row: no further charge.
    {"bishop_a7_and_b8", "1B2k3/B1p5/1p6/8/8/8/8/4K3 w - - 0 1", -100, -100},
    {"bishop_h7_and_a7", "4k3/B6B/1p4p1/8/8/8/8/4K3 w - - 0 1", -200, -200},
    {"black_bishop_h2_pawn_g3", "4k3/8/8/8/8/6P1/7b/4K3 w - - 0 1", 100, 100},
    {"bishop_a6_pawn_b5", "4k3/8/B7/1p6/8/8/8/4K3 w - - 0 1", -50, -50},
    // A queen is not a bishop: codes are compared exactly.
    {"queen_a7_pawn_b6", "4k3/Q7/1p6/8/8/8/8/4K3 b - - 0 1", 0, 0},
    {"blocked_c1_bishop", "4k3/8/8/8/8/3N4/3P4/2B1K3 w - - 0 1", -50, 0},
    {"blocked_f8_bishop", "4kb2/4p3/4p3/8/8/8/8/4K3 w - - 0 1", 50, 0},
    {"king_shuts_in_rook", "4k3/8/8/8/8/8/8/R1K5 w - - 0 1", -50, 0},
    {"black_king_shuts_in_rook", "6kr/8/8/8/8/8/8/4K3 w - - 0 1", 50, 0},
};

TEST(eval_evaluate, fixed_patterns) {
  eval_restore_defaults();
  for (const pattern_case& c : pattern_cases) {
    const eval_breakdown t = explain(c.fen);
    EXPECT_EQ(t.patterns[0], c.opening) << c.name;
    EXPECT_EQ(t.patterns[1], c.endgame) << c.name;
    const eval_breakdown twin = explain(flip_fen(c.fen));
    EXPECT_EQ(twin.patterns[0], -c.opening) << c.name << " (colour-flipped)";
    EXPECT_EQ(twin.patterns[1], -c.endgame) << c.name << " (colour-flipped)";
  }
}

// The fixed patterns read square by square, each as its rule states it.
void patterns_by_squares(const board_state& board, int& op, int& eg) {
  auto on = [&](const char* name, char man) {
    const int code = board.occupant[sq_make(4 + name[0] - 'a', 4 + name[1] - '1')];
    return code != code_empty && piece_letters[code_to_kind[code]] == man;
  };
  auto taken = [&](const char* name) {
    return board.occupant[sq_make(4 + name[0] - 'a', 4 + name[1] - '1')] != code_empty;
  };
  // Trapped bishops: either square of a row charges once.
  struct trap {
    const char *bishop1, *pawn1, *bishop2, *pawn2;
    char bishop, pawn;
    int value;
  };
  const trap traps[] = {
      {"a7", "b6", "b8", "c7", 'B', 'p', -100}, {"h7", "g6", "g8", "f7", 'B', 'p', -100},
      {"a2", "b3", "b1", "c2", 'b', 'P', 100},  {"h2", "g3", "g1", "f2", 'b', 'P', 100},
      {"a6", "b5", "a6", "b5", 'B', 'p', -50},  {"h6", "g5", "h6", "g5", 'B', 'p', -50},
      {"a3", "b4", "a3", "b4", 'b', 'P', 50},   {"h3", "g4", "h3", "g4", 'b', 'P', 50},
  };
  for (const trap& t : traps)
    if ((on(t.bishop1, t.bishop) && on(t.pawn1, t.pawn)) || (on(t.bishop2, t.bishop) && on(t.pawn2, t.pawn))) {
      op += t.value;
      eg += t.value;
    }
  // Bishops behind a blocked centre pawn, rooks shut in by the king: the
  // opening only.
  if (on("c1", 'B') && on("d2", 'P') && taken("d3")) op -= 50;
  if (on("f1", 'B') && on("e2", 'P') && taken("e3")) op -= 50;
  if (on("c8", 'b') && on("d7", 'p') && taken("d6")) op += 50;
  if (on("f8", 'b') && on("e7", 'p') && taken("e6")) op += 50;
  if ((on("c1", 'K') || on("b1", 'K')) && (on("a1", 'R') || on("a2", 'R') || on("b1", 'R'))) op -= 50;
  if ((on("f1", 'K') || on("g1", 'K')) && (on("h1", 'R') || on("h2", 'R') || on("g1", 'R'))) op -= 50;
  if ((on("c8", 'k') || on("b8", 'k')) && (on("a8", 'r') || on("a7", 'r') || on("b8", 'r'))) op += 50;
  if ((on("f8", 'k') || on("g8", 'k')) && (on("h8", 'r') || on("h7", 'r') || on("g8", 'r'))) op += 50;
}

TEST(eval_evaluate, patterns_agree_with_the_squares_over_strewn_positions) {
  eval_restore_defaults();
  // Men strewn thickly over the squares the patterns read.
  const std::string pattern_squares =
      "a7b8b6c7h7g8g6f7a2b1b3c2h2g1g3f2a6b5h6g5a3b4h3g4c1d2d3f1e2e3c8d7d6f8e7e6a1h1a8h8";
  std::vector<std::string> fens = random_placements(13, 6000, 70, pattern_squares, "BBBbbbPPPpppRRrrNn");
  for (const std::string& fen : random_game_positions(17, 10, 100)) fens.push_back(fen);
  int charged = 0;
  for (const std::string& fen : fens) {
    const eval_breakdown t = explain(fen);
    if (t.exit_step == 2) continue;
    int op = 0, eg = 0;
    patterns_by_squares(*eval_board(fen), op, eg);
    EXPECT_EQ(t.patterns[0], op) << fen;
    EXPECT_EQ(t.patterns[1], eg) << fen;
    charged += op != 0;
  }
  EXPECT_GT(charged, 1000);
}

// One colour's piece activity read square by square, each term as its rule
// states it: rays walked step by step on the mailbox, pawns looked up on
// their squares.
void activity_by_squares(const board_state& board, int x, int& op, int& eg) {
  const int y = x ^ 1;
  const int* at = board.occupant;
  const int up = x == white ? 16 : -16;
  const int pawn = x == white ? white_pawn : black_pawn, enemy_pawn = x == white ? black_pawn : white_pawn;
  const int own_king = x == white ? white_king : black_king;
  const int king_y = king_square(board, y);
  auto counts = [&](int s) {
    const int code = at[s];
    if (code == code_empty) return 1;
    if (code == edge_code) return 0;
    return code_colour(code) == y || (code != pawn && code != own_king) ? 1 : 0;
  };
  auto ray = [&](int s, int step) {
    int n = 0;
    for (s += step; at[s] == code_empty; s += step) ++n;
    return n + counts(s);
  };
  auto pawn_on_file = [&](int colour, int file) {
    for (int rank = 4; rank <= 11; ++rank)
      if (at[sq_make(file, rank)] == (colour == white ? white_pawn : black_pawn)) return true;
    return false;
  };
  bool enemy_pawn_home = false;
  for (int file = 4; file <= 11; ++file)
    if (at[sq_make(file, rel_rank(sq_make(4, 10), x))] == enemy_pawn) enemy_pawn_home = true;
  const bool seventh_target = enemy_pawn_home || rel_rank(king_y, x) == 11;
  const bool enemy_king_safety = (material_compute(board).side_flags[y] & king_safety_on) != 0;
  const int front[8] = {0, 2, 5, 10, 10, 5, 2, 0}, deep[8] = {0, 0, 4, 5, 5, 4, 0, 0};
  const int advance[16] = {0, 2, 5, 8, 12, 15, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};
  int count = 0, units = 0;
  for (int s = 0; s < 256; ++s) {
    const int code = at[s];
    if (!sq_on_board(s) || code == code_empty || code_colour(code) != x) continue;
    const bool seventh = rel_rank(s, x) == 10 && seventh_target;
    const bool far = rel_rank(s, x) >= 8;
    const int kind = code & ~3;
    if (kind == (white_queen & ~3)) {
      const int d = std::abs(sq_file(s) - sq_file(king_y)) + std::abs(sq_rank(s) - sq_rank(king_y));
      op += 10 - d + (seventh ? 10 : 0);
      eg += 10 - d + (seventh ? 20 : 0);
      count += far, units += far * 4;
    } else if (kind == (white_rook & ~3)) {
      const int n = ray(s, 1) + ray(s, -1) + ray(s, 16) + ray(s, -16);
      op += 2 * (n - 7) + (seventh ? 20 : 0);
      eg += 4 * (n - 7) + (seventh ? 40 : 0);
      if (pawn_on_file(x, sq_file(s))) {
        op -= 10, eg -= 10;
      } else {
        if (!pawn_on_file(y, sq_file(s))) op += 10, eg += 10;
        const int gap = std::abs(sq_file(king_y) - sq_file(s));
        if (enemy_king_safety) op += gap == 0 ? 20 : gap == 1 ? 10 : 0;
      }
      count += far, units += far * 2;
    } else if (kind == (white_bishop & ~3)) {
      int n = ray(s, up - 1) + ray(s, up + 1);
      if (!(at[s - up - 1] == pawn && at[s - up + 1] == pawn)) ++n;
      op += 5 * (n - 4), eg += 5 * (n - 4);
      count += far, units += far;
    } else if (kind == (white_knight & ~3)) {
      auto guarded = [&](int t) { return at[t + up - 1] == enemy_pawn || at[t + up + 1] == enemy_pawn; };
      int n = 0;
      for (const int step : {14, 18, 31, 33, -14, -18, -31, -33})
        if (sq_on_board(s + step) && counts(s + step) && !guarded(s + step)) ++n;
      op += 4 * (n - 4), eg += 4 * (n - 4);
      if (!guarded(s)) {
        const int rank = rel_rank(s, x) - 3, file = sq_file(s) - 4;  // 1..8, 0..7
        const int outpost = rank == 4 || rank == 5 ? front[file] : rank == 6 ? deep[file] : 0;
        op += outpost * ((at[s - up - 1] == pawn) + (at[s - up + 1] == pawn));
      }
      count += far, units += far;
    }
  }
  op += advance[count] * units;
}

TEST(eval_evaluate, piece_activity_agrees_with_the_squares_over_strewn_positions) {
  eval_restore_defaults();
  std::vector<std::string> fens = random_placements(29, 4000, 35);
  for (const std::string& fen : random_placements(31, 2000, 20, "", "NNBBRRQPPPPnnbbrrqpppp")) fens.push_back(fen);
  for (const std::string& fen : random_game_positions(37, 12, 120)) fens.push_back(fen);
  int compared = 0;
  for (const std::string& fen : fens) {
    const eval_breakdown t = explain(fen);
    if (t.exit_step != 0) continue;
    const auto board = eval_board(fen);
    int op[2] = {0, 0}, eg[2] = {0, 0};
    for (int x = white; x <= black; ++x) activity_by_squares(*board, x, op[x], eg[x]);
    EXPECT_EQ(t.pieces[0], op[white] - op[black]) << fen;
    EXPECT_EQ(t.pieces[1], eg[white] - eg[black]) << fen;
    ++compared;
  }
  EXPECT_GT(compared, 4000);
}

struct passer_case {
  const char* name;
  const char* fen;
  int opening;
  int endgame;
};

const passer_case passer_cases[] = {
    // Rule of the square: base 920; v = 920 - 5 x 5 + 20 x 6 = 1015.
    {"outside_the_square", "7k/8/8/1P6/8/8/8/K7 w - - 0 1", 28, 20 + (77 * 1015 + 128) / 256},
    // The king four steps from the queening square: outside the square with
    // white to move (v = 920 - 25 + 80), inside with black to move, and the
    // white king too far to escort: base 180.
    {"square_white_to_move", "8/8/5k2/1P6/8/8/8/K7 w - - 0 1", 28, 20 + (77 * (920 - 25 + 80) + 128) / 256},
    {"square_black_to_move", "8/8/5k2/1P6/8/8/8/K7 b - - 0 1", 28, 20 + (77 * (180 - 25 + 80) + 128) / 256},
    // Defender with a piece: the normal rule. Free and safe push: 180.
    {"safe_push", "r3k3/8/8/3P4/8/8/8/4K3 w - - 0 1", 28, 20 + (77 * (180 - 25 + 40) + 128) / 256},
    // The rook takes on d6 for nothing: 120.
    {"unsafe_push", "4k3/8/r7/3P4/8/8/8/4K3 w - - 0 1", 28, 20 + (77 * (120 - 25 + 40) + 128) / 256},
    {"blocked_push", "4k3/8/3n4/3P4/8/8/8/4K3 w - - 0 1", 28, 20 + (77 * (120 - 25 + 40) + 128) / 256},
    // Own king beside the queening square and the pawn: 920 also inside the square.
    // The king stands on the front square itself.
    {"king_escorts", "8/1K6/1P6/8/8/8/8/2k5 b - - 0 1", 10 + (60 * 154 + 128) / 256,
     20 + (154 * (920 - 0 + 20 * 6) + 128) / 256},
    // On a rook file the king in front of its pawn is no escort: the normal
    // rule, with the front square occupied.
    {"rook_file_king_in_front", "8/K7/P7/8/8/8/2k5/8 w - - 0 1", 10 + (60 * 154 + 128) / 256,
     20 + (154 * (120 - 0 + 20 * 5) + 128) / 256},
    {"king_too_far_back", "K7/8/P7/8/8/8/2k5/8 w - - 0 1", 10 + (60 * 154 + 128) / 256,
     20 + (154 * (180 - 5 + 20 * 5) + 128) / 256},
};

TEST(eval_evaluate, passed_pawns) {
  eval_restore_defaults();
  for (const passer_case& c : passer_cases) {
    const eval_breakdown t = explain(c.fen);
    EXPECT_EQ(t.passed_pawns[0], c.opening) << c.name;
    EXPECT_EQ(t.passed_pawns[1], c.endgame) << c.name;
    const eval_breakdown twin = explain(flip_fen(c.fen));
    EXPECT_EQ(twin.passed_pawns[0], -c.opening) << c.name << " (colour-flipped)";
    EXPECT_EQ(twin.passed_pawns[1], -c.endgame) << c.name << " (colour-flipped)";
  }
}

TEST(eval_evaluate, king_shelter) {
  eval_restore_defaults();
  struct shelter_case {
    const char* fen;
    int square;
    int colour;
    int penalty;
  } cases[] = {
      // A full shelter is 11, not 0.
      {"4k3/8/8/8/8/8/5PPP/6K1 w - - 0 1", sq_g1, white, 11},
      {"4k3/8/8/8/8/6P1/5P1P/6K1 w - - 0 1", sq_g1, white, 22},
      {"4k3/8/8/8/8/8/5P1P/6K1 w - - 0 1", sq_g1, white, 72},
      // A missing f-pawn (the inner side of g) and an advanced h-pawn.
      {"4k3/8/8/8/8/7P/6P1/6K1 w - - 0 1", sq_g1, white, 36 + 9},
      // The enemy's pawn on its fifth rank storms the h-file.
      {"4k3/8/8/8/7p/8/5PPP/6K1 w - - 0 1", sq_g1, white, 11 + 20},
      // On the a-file only the b-file neighbours.
      {"4k3/8/8/8/8/8/1P6/K7 w - - 0 1", sq_a1, white, 72},
      // Pawns behind the king do not shelter it.
      {"4k3/8/8/8/8/6K1/5PPP/8 w - - 0 1", sq_make(10, 6), white, 72 + 36 + 36},
      {"6k1/5ppp/8/8/8/8/8/4K3 w - - 0 1", sq_g8, black, 11},
  };
  for (const shelter_case& c : cases) {
    auto board = eval_board(c.fen);
    EXPECT_EQ(king_shelter(*board, c.square, c.colour), c.penalty) << c.fen;
  }
}

// Both kings sit behind full shelters (11 each); white's queen, knight and
// bishop reach the squares around the black king, black's pieces reach
// nothing near white's.
TEST(eval_evaluate, king_attack_counts_pieces_reaching_the_zone) {
  eval_restore_defaults();
  struct attack_case {
    const char* fen;
    int king_safety;
  } cases[] = {
      // Queen h5 and knight g5: 2 pieces, 4 + 1 units: 128 x 5 x 20 / 256 = 50.
      {"r2q2k1/5ppp/8/6NQ/8/8/5PPP/6K1 w - - 0 1", 50},
      // The b1 bishop's diagonal is open up to g6: 192 x 6 x 20 / 256 = 90.
      {"r2q2k1/5ppp/8/6NQ/8/8/5PPP/1B4K1 w - - 0 1", 90},
      // A pawn on e4 stops it before it reaches the zone.
      {"r2q2k1/5ppp/8/6NQ/4P3/8/5PPP/1B4K1 w - - 0 1", 50},
  };
  for (const attack_case& c : cases) {
    EXPECT_EQ(explain(c.fen).king_safety[0], c.king_safety) << c.fen;
    EXPECT_EQ(explain(flip_fen(c.fen)).king_safety[0], -c.king_safety) << c.fen << " (colour-flipped)";
  }
}

// Both sides have king, rook, bishop and knight and no pawns: the
// multipliers are 2 each, so a full evaluation is an eighth of the rough one.
const char* const lazy_fen = "r1b1k1n1/8/8/8/8/8/8/R1B1K1N1 w - - 0 1";

TEST(eval_evaluate, lazy_exits_only_outside_their_margins) {
  eval_restore_defaults();
  const eval_breakdown full = explain(lazy_fen);
  ASSERT_EQ(full.exit_step, 0);
  ASSERT_EQ(full.draw_mul[0], 2);
  const int op = full.material[0] + full.piece_square[0] + full.pawns[0] + full.tempo[0] + full.patterns[0];
  const int eg = full.material[1] + full.piece_square[1] + full.pawns[1] + full.tempo[1] + full.patterns[1];
  const int rough = (full.phase * eg + (256 - full.phase) * op) / 256;
  ASSERT_NE(rough, full.score);

  struct window_case {
    int alpha, beta;
    int exit_step;
  } windows[] = {
      {rough + 200, rough + 300, 5}, {rough - 300, rough - 200, 5},  // margin 200 reached
      {rough + 199, rough + 300, 8}, {rough + 125, rough + 300, 8},  // only the mobility margin
      {rough - 300, rough - 125, 8}, {rough + 124, rough + 300, 0},
      {rough - 300, rough - 124, 0}, {full_alpha, full_beta, 0},
  };
  for (const window_case& w : windows) {
    const eval_breakdown t = explain(lazy_fen, w.alpha, w.beta);
    EXPECT_EQ(t.exit_step, w.exit_step) << w.alpha << " " << w.beta;
    // A lazy exit returns the rough score, not scaled by the multipliers.
    EXPECT_EQ(t.score, w.exit_step ? rough : full.score) << w.alpha << " " << w.beta;
    EXPECT_EQ(eval_of(lazy_fen, w.alpha, w.beta), t.score);
  }

  // Black to move: the same rough score, seen from black.
  const std::string black_fen = "r1b1k1n1/8/8/8/8/8/8/R1B1K1N1 b - - 0 1";
  const eval_breakdown black_full = explain(black_fen);
  const int black_op = black_full.material[0] + black_full.piece_square[0] + black_full.tempo[0];
  const int black_eg = black_full.material[1] + black_full.piece_square[1] + black_full.tempo[1];
  const int black_rough = -((black_full.phase * black_eg + (256 - black_full.phase) * black_op) / 256);
  EXPECT_EQ(eval_of(black_fen, black_rough + 200, black_rough + 300), black_rough);

  eval_set_option("Velmor Lazy Eval", "false");
  EXPECT_EQ(explain(lazy_fen, rough + 500, rough + 600).exit_step, 0);
  eval_restore_defaults();
  eval_set_option("Velmor Lazy Eval Margin", "0");
  EXPECT_EQ(explain(lazy_fen, rough, rough + 1).exit_step, 5);
  eval_restore_defaults();

  // Three entries in one piece list: no lazy exit at all.
  EXPECT_EQ(explain("r1b1k1n1/8/8/8/8/8/8/R1B1K3 w - - 0 1", 20000, 20001).exit_step, 0);
}

// A huge imbalance at a high Material weight: the rough score is far beyond
// the mate band, and neither exit may hand it out as it is (the table would
// store it as a mate, and it may not even fit in 16 bits).
TEST(eval_evaluate, lazy_exits_stay_inside_the_mate_band) {
  eval_restore_defaults();
  eval_set_option("Material", "400");
  const char* const fen = "QQQQQQQQ/QRRBBNNK/8/8/8/8/8/n1n1n2k w - - 0 1";
  const char* const black_fen = "QQQQQQQQ/QRRBBNNK/8/8/8/8/8/n1n1n2k b - - 0 1";
  struct clamp_case {
    const char* fen;
    int alpha, beta;
    int score, exit_step;
  } cases[] = {
      {fen, 0, 1, 29744, 5},                   // first exit, above the window
      {black_fen, -1, 0, -29744, 5},           // first exit, below it, black to move
      {fen, 29545, 29546, 29744, 8},           // only the clamped score is near enough
      {fen, full_alpha, full_beta, 29744, 0},  // the full evaluation clamps too
  };
  for (const clamp_case& c : cases) {
    const eval_breakdown t = explain(c.fen, c.alpha, c.beta);
    EXPECT_EQ(t.score, c.score) << c.fen << " " << c.alpha << " " << c.beta;
    EXPECT_EQ(t.exit_step, c.exit_step) << c.fen << " " << c.alpha << " " << c.beta;
  }
  eval_restore_defaults();
}

// The option groups switch their own terms off and nothing else.
TEST(eval_evaluate, weight_options_at_zero_switch_their_terms_off) {
  eval_restore_defaults();
  const eval_breakdown base = explain(busy_fen);
  ASSERT_EQ(base.exit_step, 0);
  ASSERT_NE(base.material[0], 0);
  ASSERT_NE(base.pawns[0], 0);
  ASSERT_NE(base.king_safety[0], 0);
  ASSERT_NE(base.passed_pawns[1], 0);
  ASSERT_NE(base.pieces[1], 0);

  eval_set_option("Material", "0");
  eval_breakdown t = explain(busy_fen);
  EXPECT_EQ(t.material[0], 0);
  EXPECT_EQ(t.material[1], 0);
  EXPECT_EQ(t.pieces[1], base.pieces[1]);
  eval_restore_defaults();

  eval_set_option("Pawn Structure", "0");
  t = explain(busy_fen);
  EXPECT_EQ(t.pawns[0], 0);
  EXPECT_EQ(t.pawns[1], 0);
  EXPECT_EQ(t.passed_pawns[1], base.passed_pawns[1]);
  EXPECT_EQ(t.material[0], base.material[0]);
  eval_restore_defaults();

  eval_set_option("King Safety", "0");
  t = explain(busy_fen);
  EXPECT_EQ(t.king_safety[0], 0);
  EXPECT_EQ(t.pieces[0], base.pieces[0]);
  eval_restore_defaults();

  eval_set_option("Piece Activity", "0");
  t = explain(busy_fen);
  EXPECT_EQ(t.pieces[0], 0);
  EXPECT_EQ(t.pieces[1], 0);
  EXPECT_EQ(t.king_safety[0], base.king_safety[0]);
  EXPECT_EQ(t.passed_pawns[0], base.passed_pawns[0]);
  eval_restore_defaults();

  eval_set_option("Passed Pawns", "0");
  t = explain(busy_fen);
  EXPECT_EQ(t.passed_pawns[0], 0);
  EXPECT_EQ(t.passed_pawns[1], 0);
  EXPECT_EQ(t.pieces[1], base.pieces[1]);
  eval_restore_defaults();

  // And 400 quadruples a group: 4 x 28 for the passer's opening sum.
  eval_set_option("Passed Pawns", "400");
  EXPECT_EQ(explain(busy_fen).passed_pawns[0], 4 * base.passed_pawns[0]);
  eval_restore_defaults();
  EXPECT_EQ(explain(busy_fen).score, base.score);
}

TEST(eval_evaluate, opposite_single_bishops_halve_full_multipliers) {
  eval_restore_defaults();
  EXPECT_EQ(explain("2b1k3/pp6/8/8/8/8/PP6/2B1K3 w - - 0 1").draw_mul[0], 8);
  EXPECT_EQ(explain("2b1k3/pp6/8/8/8/8/PP6/2B1K3 w - - 0 1").draw_mul[1], 8);
  EXPECT_EQ(explain("4kb2/pp6/8/8/8/8/PP6/2B1K3 w - - 0 1").draw_mul[0], 16);
  // A multiplier below 16 stays as it is: white's lone pawn against a
  // bishop has scale 4.
  const eval_breakdown t = explain("2b1k3/pp6/8/8/8/8/P7/2B1K3 w - - 0 1");
  EXPECT_EQ(t.draw_mul[0], 4);
  EXPECT_EQ(t.draw_mul[1], 8);
}

// At the top of the "Material" range twelve queens give 46800: the score is
// clamped, and the balance must not have wrapped on its way.
TEST(eval_evaluate, scores_are_clamped) {
  eval_set_option("Material", "400");
  EXPECT_EQ(eval_of("k7/8/8/8/8/8/QQQQQQQQ/QQQQK3 b - - 0 1"), -29744);
  EXPECT_EQ(eval_of("qqqqk3/qqqqqqqq/8/8/8/8/8/K7 w - - 0 1"), -29744);
  eval_restore_defaults();
}

TEST(eval_evaluate, reads_the_board_only_and_any_thread_agrees) {
  eval_restore_defaults();
  auto board = eval_board(busy_fen);
  const auto before = std::make_unique<board_state>(*board);
  const int score = evaluate(*board, full_alpha, full_beta, threads[0].search.eval);
  EXPECT_EQ(std::memcmp(before.get(), board.get(), sizeof(board_state)), 0);
  for (int thread = 0; thread < max_threads; ++thread)
    EXPECT_EQ(evaluate(*board, full_alpha, full_beta, threads[thread].search.eval), score) << thread;
  // Cached entries give the same score as fresh ones.
  EXPECT_EQ(evaluate(*board, full_alpha, full_beta, threads[0].search.eval), score);
}

// A score kept for a position answers a window only from the steps its own
// evaluation reached: every window, in an order that takes entries from a
// lazy exit to the full score and back, gets what a fresh evaluation gives.
TEST(eval_evaluate, kept_scores_answer_every_window_as_a_fresh_evaluation) {
  eval_restore_defaults();
  const auto positions = random_game_positions(20270103u, 30, 160);
  ASSERT_GT(positions.size(), 1000u);
  auto board = eval_board(start_fen);
  const int steps[] = {400, -250, 150, 60, -400, 0, 250, -150, 30, -60, 0};
  int lazy_answers = 0;
  for (const std::string& fen : positions) {
    board_from_fen(*board, fen.c_str());
    eval_breakdown fresh;
    const int full = evaluate_explained(*board, full_alpha, full_beta, threads[0].search.eval, fresh);
    for (int step : steps) {
      const int alpha = full + step - 1, beta = full + step + 1;
      const int fresh_score = evaluate_explained(*board, alpha, beta, threads[0].search.eval, fresh);
      ASSERT_EQ(evaluate(*board, alpha, beta, threads[0].search.eval), fresh_score) << fen << " step " << step;
      lazy_answers += fresh.exit_step >= 5;
    }
    ASSERT_EQ(evaluate(*board, full_alpha, full_beta, threads[0].search.eval), full) << fen;
  }
  EXPECT_GT(lazy_answers, 1000);

  // New weights make every kept score void.
  const int before = eval_of(busy_fen);
  eval_set_option("Material", "50");
  EXPECT_NE(eval_of(busy_fen), before);
  EXPECT_EQ(eval_of(busy_fen), explain(busy_fen).score);
  const int lazy_answer = eval_of(lazy_fen, 20000, 20001);
  eval_set_option("Velmor Lazy Eval", "false");
  EXPECT_NE(eval_of(lazy_fen, 20000, 20001), lazy_answer);
  EXPECT_EQ(eval_of(lazy_fen, 20000, 20001), explain(lazy_fen).score);
  eval_restore_defaults();
  EXPECT_EQ(eval_of(busy_fen), before);
}

// Positions where one of the three rules that are not colour-symmetric
// can apply:
// - the queen-and-minor material rule compares black's men with white's
//   pawns, so it fires for some material and not for its colour twin;
// - exchange evaluation takes equal attackers in piece-list order, which
//   matters (through the passed-pawn push test) with two queens of one
//   colour, when a bishop stands behind one of them;
// - the king-zone table misses some queens standing next to the enemy king,
//   which they can only do while giving check.
bool asymmetric_rule_applies(const board_state& board) {
  const int qw = board.kind_count[kind_white_queen], qb = board.kind_count[kind_black_queen];
  const int pieces_w = board.piece_count[white] - 1, pieces_b = board.piece_count[black] - 1;
  if (qw == 1 && qb == 1 && (pieces_w == 2 || pieces_b == 2)) return true;
  if (qw >= 2 || qb >= 2) return true;
  for (int colour : {white, black})
    for (const int* p = board.piece_list[colour]; *p; ++p)
      if ((board.occupant[*p] & 0x60) == 0x60 && king_dist(*p, king_square(board, colour ^ 1)) <= 1) return true;
  return false;
}

TEST(eval_evaluate, colour_flipped_twins_score_alike) {
  eval_restore_defaults();
  const auto positions = random_game_positions(20261222u, 60, 160);
  ASSERT_GT(positions.size(), 1000u);
  auto board = eval_board(start_fen);
  auto twin = eval_board(start_fen);
  int compared = 0;
  for (const std::string& fen : positions) {
    board_from_fen(*board, fen.c_str());
    if (asymmetric_rule_applies(*board)) continue;
    const std::string flipped = flip_fen(fen);
    board_from_fen(*twin, flipped.c_str());
    eval_breakdown a, b;
    const int score = evaluate_explained(*board, full_alpha, full_beta, threads[0].search.eval, a);
    const int twin_score = evaluate_explained(*twin, full_alpha, full_beta, threads[1].search.eval, b);
    ASSERT_EQ(score, twin_score) << fen << "\n" << flipped;
    ASSERT_LE(std::abs(score), 29744);
    // The narrow windows exercise the lazy exits on both sides.
    for (int window : {-300, -150, 0, 150, 300})
      ASSERT_EQ(evaluate(*board, score + window - 1, score + window + 1, threads[0].search.eval),
                evaluate(*twin, score + window - 1, score + window + 1, threads[1].search.eval))
          << fen << " window " << window;
    ++compared;
  }
  EXPECT_GT(compared, 1000);
}

}  // namespace
