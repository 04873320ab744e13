// The staged move picker, list scoring and the per-thread ordering memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "control/search_state.h"
#include "search/move_picker.h"
#include "search/move_sort.h"
#include "support/search_fixture.h"

namespace {

// White: Ke1 Qd1 Pe4 Ph7; black: Ke8 Qd5 Pb5 Pa4. Captures of every kind:
// exd5 (pawn takes queen), Qxd5 (equal trade), Qxa4 (loses the queen to
// b5), a queen promotion and three under-promotions on h8.
const char* const mixed_fen = "4k3/7P/8/1p1q4/p3P3/8/8/3QK3 w - - 0 1";

struct picker_case : ::testing::Test {
  board_state board;
  void SetUp() override { search_fixture_setup(); }

  std::vector<std::string> walk(int hash_move, int height = 3) {
    attack_info check;
    find_checkers(board, check);
    move_picker picker;
    picker_start(picker, board, check, height, hash_move, threads[0].search.ordering);
    std::vector<std::string> out;
    for (int m; (m = picker_next(picker, threads[0].search.ordering)) != 0;) out.push_back(move_string(m));
    return out;
  }

  std::vector<std::string> walk_quiescence(int entry) {
    attack_info check;
    find_checkers(board, check);
    move_picker picker;
    picker_start_quiescence(picker, board, check, entry);
    std::vector<std::string> out;
    for (int m; (m = picker_next_quiescence(picker)) != 0;) out.push_back(move_string(m));
    return out;
  }

  // Legal quiet moves in generation order, minus the given ones, stably
  // sorted by this thread's history.
  std::vector<std::string> quiets_by_history(const std::vector<std::string>& skip) {
    move_list list;
    list.count = 0;
    list_quiets(board, list);
    std::vector<std::pair<int, std::string>> kept;
    for (int i = 0; i < list.count; i++) {
      const int m = list.moves[i];
      const std::string t = move_string(m);
      if (!keeps_king_safe(board, m) || std::find(skip.begin(), skip.end(), t) != skip.end()) continue;
      kept.emplace_back(threads[0].search.ordering.history[history_index(board, m)], t);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> out;
    for (const auto& k : kept) out.push_back(k.second);
    return out;
  }
};

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

// Every length takes the same order as a stable sort, on scores with many
// ties and at both ends of the range, whatever the entries past the count
// hold: each way of sorting (two, three, short, one vector, insertion) and the lengths
// around their limits.
TEST(sort_moves_case, any_length_sorts_like_a_stable_sort) {
  std::mt19937 random(15);
  const std::vector<std::pair<int, int>> score_ranges = {{-2, 2}, {-4, 29}, {-32768, 32767}, {-32768, -32767}, {32766, 32767}};
  for (int count = 0; count <= 80; count++) {
    for (const auto& [low, high] : score_ranges) {
      for (int round = 0; round < 20; round++) {
        std::uniform_int_distribution<int> score(low, high);
        move_list list;
        for (int i = 0; i < max_moves + move_list_slack; i++) {
          list.moves[i] = static_cast<move16>(random());
          list.scores[i] = static_cast<std::int16_t>(random());
        }
        std::vector<std::pair<std::int16_t, move16>> expected;
        list.count = count;
        for (int i = 0; i < count; i++) {
          list.moves[i] = static_cast<move16>(1000 + i);
          list.scores[i] = static_cast<std::int16_t>(score(random));
          expected.emplace_back(list.scores[i], list.moves[i]);
        }
        std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        sort_moves(list);
        ASSERT_EQ(list.count, count);
        for (int i = 0; i < count; i++) {
          ASSERT_EQ(list.moves[i], expected[i].second) << "count " << count << " range " << low << ".." << high << " at " << i;
          ASSERT_EQ(list.scores[i], expected[i].first) << "count " << count << " at " << i;
        }
      }
    }
  }
}

TEST_F(picker_case, stages_come_in_order_without_a_hash_move) {
  board_from_moves(board, mixed_fen);
  threads[0].search.ordering.killers[3][0] = static_cast<std::uint16_t>(legal_move(board, "e1f2"));
  threads[0].search.ordering.killers[3][1] = static_cast<std::uint16_t>(legal_move(board, "d1d3"));
  threads[0].search.ordering.history[history_index(board, legal_move(board, "e4e5"))] = 100;
  threads[0].search.ordering.history[history_index(board, legal_move(board, "d1c2"))] = 50;
  const std::vector<std::string> expected =
      join(join({"e4d5", "d1d5", "h7h8q", "e1f2", "d1d3"}, quiets_by_history({"e1f2", "d1d3"})),
           {"d1a4", "h7h8r", "h7h8b", "h7h8n"});
  EXPECT_EQ(walk(0), expected);
  EXPECT_EQ(expected[5], "e4e5");
  EXPECT_EQ(expected[6], "d1c2");
}

TEST_F(picker_case, hash_move_comes_first_once_and_an_unusable_one_is_skipped) {
  board_from_moves(board, mixed_fen);
  const std::vector<std::string> plain = walk(0);
  struct row {
    int move;
    const char* first;  // nullptr: the hash move is not handed out
  };
  const row rows[] = {
      {legal_move(board, "e4e5"), "e4e5"},                   // a quiet move
      {legal_move(board, "d1a4"), "d1a4"},                   // a losing capture
      {legal_move(board, "h7h8n"), "h7h8n"},                 // an under-promotion
      {mv_make(sq_make(4, 4), sq_make(4, 5)), nullptr},      // a1a2: no man there
      {mv_make(sq_e1, sq_make(7, 5)), nullptr},              // e1d2: into the queen's file
      {mv_make(sq_make(11, 10), sq_make(11, 11)), nullptr},  // h7h8 without its promotion kind
  };
  for (const row& r : rows) {
    std::vector<std::string> got = walk(r.move);
    if (r.first == nullptr) {
      EXPECT_EQ(got, plain) << move_string(r.move);
      continue;
    }
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], r.first);
    EXPECT_EQ(std::count(got.begin(), got.end(), r.first), 1) << r.first;
    std::vector<std::string> rest(got.begin() + 1, got.end());
    std::vector<std::string> plain_rest = plain;
    plain_rest.erase(std::find(plain_rest.begin(), plain_rest.end(), r.first));
    EXPECT_EQ(rest, plain_rest) << r.first;
  }
}

TEST_F(picker_case, stale_killers_are_not_handed_out) {
  board_from_moves(board, mixed_fen);
  const std::vector<std::string> plain = walk(0);
  struct row {
    const char* killer;
    int copies;  // how often the move appears in the whole walk
  };
  const row rows[] = {
      {"d1d5", 1},  // now a capture: only in the capture stage
      {"d1d6", 0},  // blocked by the queen on d5
      {"e8d8", 0},  // the other side's move
      {"e1d2", 0},  // pseudo-legal but into check
  };
  for (const row& r : rows) {
    const int from = sq_make(r.killer[0] - 'a' + 4, r.killer[1] - '1' + 4);
    const int to = sq_make(r.killer[2] - 'a' + 4, r.killer[3] - '1' + 4);
    threads[0].search.ordering.killers[3][0] = static_cast<std::uint16_t>(mv_make(from, to));
    threads[0].search.ordering.killers[3][1] = 0;
    std::vector<std::string> got = walk(0);
    EXPECT_EQ(std::count(got.begin(), got.end(), r.killer), r.copies) << r.killer;
    EXPECT_EQ(got, plain) << r.killer;
  }
}

TEST_F(picker_case, equal_history_keeps_generation_order) {
  board_from_moves(board, start_fen);
  const std::vector<std::string> expected = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3",
                                             "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                                             "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
  EXPECT_EQ(walk(0), expected);
}

TEST_F(picker_case, evasions_in_check_come_scored_and_sorted) {
  // The queen on e2 checks; the knight on c3 guards it, so only the bishop
  // may take it.
  board_from_moves(board, "4k3/8/8/8/8/2n2B2/4q3/4K3 w - - 0 1");
  EXPECT_EQ(walk(0), std::vector<std::string>({"f3e2"}));
  // The queen on h1 checks along the rank: the hash move leads, then the
  // capture, then the king steps in generation order (d1 steps straight
  // away from the queen, f1 stays on her line).
  board_from_moves(board, "4k3/8/8/8/8/5B2/8/R3K2q w - - 0 1");
  EXPECT_EQ(walk(legal_move(board, "e1f2")), std::vector<std::string>({"e1f2", "f3h1", "e1d2", "e1e2"}));
}

TEST_F(picker_case, quiescence_stages_drop_losing_moves_and_under_promotions) {
  board_from_moves(board, mixed_fen);
  const std::vector<std::string> captures = {"e4d5", "d1d5", "h7h8q"};
  EXPECT_EQ(walk_quiescence(plan_quiescence_captures), captures);
  // The only quiet check, Qh5+, stands where the black queen takes it.
  EXPECT_EQ(walk_quiescence(plan_quiescence_checks), captures);
  board_from_moves(board, "4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  EXPECT_EQ(walk_quiescence(plan_quiescence_checks), std::vector<std::string>({"a1a8"}));
  EXPECT_EQ(walk_quiescence(plan_quiescence_captures), std::vector<std::string>());
}

TEST_F(picker_case, quiescence_evasions_never_step_straight_away_from_a_slider) {
  // The rook on e8 checks the king on e4 along the file: e3 looks free
  // while the king still stands on e4, yet it is on the rook's line.
  board_from_moves(board, "k3r3/8/8/8/4K3/8/8/8 w - - 0 1");
  std::vector<std::string> got = walk_quiescence(plan_quiescence_evasions);
  EXPECT_EQ(std::count(got.begin(), got.end(), "e4e3"), 0);
  EXPECT_EQ(std::count(got.begin(), got.end(), "e4e5"), 0);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, std::vector<std::string>({"e4d3", "e4d4", "e4d5", "e4f3", "e4f4", "e4f5"}));
  // Captures of the checker come before the king steps.
  board_from_moves(board, "k7/8/8/8/4r3/8/6B1/4K3 w - - 0 1");
  got = walk_quiescence(plan_quiescence_evasions);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], "g2e4");
}

TEST_F(picker_case, capture_scores_follow_victim_then_attacker) {
  board_from_moves(board, mixed_fen);
  struct row {
    const char* move;
    int order;
  };
  const row rows[] = {{"e4d5", 29}, {"d1d5", 25}, {"d1a4", 1}, {"h7h8q", -1}, {"h7h8n", -4}};
  for (const row& r : rows) EXPECT_EQ(capture_order(board, legal_move(board, r.move)), r.order) << r.move;
}

TEST_F(picker_case, score_moves_ranks_hash_good_captures_killers_quiets_bad_captures) {
  board_from_moves(board, mixed_fen);
  threads[0].search.ordering.killers[2][0] = static_cast<std::uint16_t>(legal_move(board, "e1f2"));
  threads[0].search.ordering.killers[2][1] = static_cast<std::uint16_t>(legal_move(board, "d1d3"));
  threads[0].search.ordering.history[history_index(board, legal_move(board, "e4e5"))] = 300;
  move_list list;
  list_legal(board, list);
  score_moves(list, board, 2, legal_move(board, "d1c2"), threads[0].search.ordering);
  struct row {
    const char* move;
    int score;
  };
  const row rows[] = {
      {"d1c2", 32766}, {"e4d5", 4029},   {"d1d5", 4025},   {"h7h8q", 3999},  {"e1f2", 4},
      {"d1d3", 2},     {"e4e5", -23700}, {"e1e2", -24000}, {"d1a4", -27999}, {"h7h8n", -28004},
  };
  for (const row& r : rows) {
    const int m = legal_move(board, r.move);
    int i = 0;
    while (i < list.count && list.moves[i] != m) i++;
    ASSERT_LT(i, list.count) << r.move;
    EXPECT_EQ(list.scores[i], r.score) << r.move;
  }
  board_from_moves(board, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  list_legal(board, list);
  score_moves(list, board, 2, 0, threads[0].search.ordering);
  for (int i = 0; i < list.count; i++)
    if (mv_is_en_passant(list.moves[i])) {
      EXPECT_EQ(list.scores[i], 4005);
    }
}

TEST_F(picker_case, best_moves_feed_killers_and_history_with_halving) {
  board_from_moves(board, mixed_fen);
  const int a = legal_move(board, "e4e5");
  const int b = legal_move(board, "e1f2");
  record_best_move(board, a, 3, 7, threads[0].search.ordering);
  EXPECT_EQ(threads[0].search.ordering.killers[7][0], a);
  EXPECT_EQ(threads[0].search.ordering.killers[7][1], 0);
  record_best_move(board, a, 3, 7, threads[0].search.ordering);  // same move: slots unchanged
  EXPECT_EQ(threads[0].search.ordering.killers[7][0], a);
  EXPECT_EQ(threads[0].search.ordering.killers[7][1], 0);
  record_best_move(board, b, 2, 7, threads[0].search.ordering);
  EXPECT_EQ(threads[0].search.ordering.killers[7][0], b);
  EXPECT_EQ(threads[0].search.ordering.killers[7][1], a);
  EXPECT_EQ(threads[0].search.ordering.history[history_index(board, a)], 18);
  EXPECT_EQ(threads[0].search.ordering.history[history_index(board, b)], 4);
  // Captures, promotions and en passant are no quiet moves.
  record_best_move(board, legal_move(board, "e4d5"), 10, 7, threads[0].search.ordering);
  record_best_move(board, legal_move(board, "h7h8q"), 10, 7, threads[0].search.ordering);
  EXPECT_EQ(threads[0].search.ordering.killers[7][0], b);
  EXPECT_EQ(threads[0].search.ordering.history[history_index(board, legal_move(board, "e4d5"))], 0);

  threads[0].search.ordering.history[5] = 1;
  threads[0].search.ordering.history[6] = 2;
  threads[0].search.ordering.history[history_index(board, a)] = 16000;
  record_best_move(board, a, 20, 8, threads[0].search.ordering);  // 16400: everything halves
  EXPECT_EQ(threads[0].search.ordering.history[history_index(board, a)], 8200);
  EXPECT_EQ(threads[0].search.ordering.history[history_index(board, b)], 2);
  EXPECT_EQ(threads[0].search.ordering.history[5], 1);
  EXPECT_EQ(threads[0].search.ordering.history[6], 1);
  // Another thread's memory is untouched.
  EXPECT_EQ(threads[1].search.ordering.history[history_index(board, a)], 0);
  EXPECT_EQ(threads[1].search.ordering.killers[7][0], 0);
}

TEST_F(picker_case, cut_statistics_give_the_quiet_ratio) {
  board_from_moves(board, start_fen);
  attack_info check;
  find_checkers(board, check);
  auto ratio_of = [&](const char* text) {
    move_picker picker;
    picker_start(picker, board, check, 3, 0, threads[0].search.ordering);
    for (int m; (m = picker_next(picker, threads[0].search.ordering)) != 0;)
      if (move_string(m) == text) return picker_quiet_ratio(picker, m, threads[0].search.ordering);
    return -1;
  };
  EXPECT_EQ(ratio_of("g1f3"), 16384);
  const std::uint16_t searched[] = {
      static_cast<std::uint16_t>(legal_move(board, "a2a3")), static_cast<std::uint16_t>(legal_move(board, "g1f3")),
      static_cast<std::uint16_t>(legal_move(board, "e2e4")), static_cast<std::uint16_t>(legal_move(board, "b1c3"))};
  record_cut(board, searched, 3, legal_move(board, "e2e4"), threads[0].search.ordering);
  record_cut(board, searched, 3, legal_move(board, "e2e4"), threads[0].search.ordering);
  EXPECT_EQ(ratio_of("g1f3"), 16384 / 3);  // hits 1, tries 3
  EXPECT_EQ(ratio_of("a2a3"), 16384 / 3);
  EXPECT_EQ(ratio_of("e2e4"), 16384);  // hits 3, tries 3
  EXPECT_EQ(ratio_of("b1c3"), 16384);  // never searched
  // Counts near the top halve together.
  const int i = history_index(board, legal_move(board, "g1f3"));
  threads[0].search.ordering.cut_tries[i] = 16383;
  threads[0].search.ordering.cut_hits[i] = 101;
  record_cut(board, searched, 3, legal_move(board, "e2e4"), threads[0].search.ordering);
  EXPECT_EQ(threads[0].search.ordering.cut_tries[i], 8192);
  EXPECT_EQ(threads[0].search.ordering.cut_hits[i], 51);
  ordering_reset(threads[0].search.ordering);
  EXPECT_EQ(threads[0].search.ordering.cut_tries[i], 1);
  EXPECT_EQ(threads[0].search.ordering.cut_hits[i], 1);
  EXPECT_EQ(threads[0].search.ordering.history[i], 0);
}

// The pruning test's division-free comparison agrees with the ratio itself
// for every move the picker hands out (captures count the full ratio), at
// the limits around each ratio and the extremes the search can ask for.
TEST_F(picker_case, quiet_ratio_below_agrees_with_the_ratio) {
  board_from_moves(board, "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  attack_info check;
  find_checkers(board, check);
  std::uint32_t seed = 12345;
  auto next_random = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int i = 0; i < history_size; i++) {
    threads[0].search.ordering.cut_tries[i] = static_cast<std::uint16_t>(1 + next_random() % 16384);
    threads[0].search.ordering.cut_hits[i] =
        static_cast<std::uint16_t>(1 + next_random() % threads[0].search.ordering.cut_tries[i]);
  }
  move_picker picker;
  picker_start(picker, board, check, 3, 0, threads[0].search.ordering);
  int handed = 0;
  for (int m; (m = picker_next(picker, threads[0].search.ordering)) != 0; handed++) {
    const int ratio = picker_quiet_ratio(picker, m, threads[0].search.ordering);
    for (int limit : {0, 1, ratio - 1, ratio, ratio + 1, ratio_full, ratio_full + 1, 2 * ratio_full})
      EXPECT_EQ(picker_quiet_ratio_below(picker, m, limit, threads[0].search.ordering), ratio < limit)
          << move_string(m) << " " << limit;
  }
  EXPECT_GT(handed, 20);
  ordering_reset(threads[0].search.ordering);
}

// Over many positions from short random games, the main picker hands out
// every legal move exactly once, whatever hash move and killers it is given
// (legal ones, captures, moves of the other side, nonsense).
// The quiet stage hands out its moves stably sorted by history, whatever
// mix of moves without history (set apart before the sort) and with small,
// equal or large scores: checked along random games, without killers, in
// the positions not in check (where the quiet stage runs).
TEST_F(picker_case, quiet_stage_follows_history_along_random_games) {
  const char* const roots[] = {start_fen, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                               "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"};
  std::mt19937 random(2718);
  const int history_values[] = {0, 0, 0, 1, 2, 2, 300, 16383};
  std::uniform_int_distribution<int> pick(0, 7);
  for (const char* root : roots) {
    board_from_moves(board, root);
    for (int ply = 0; ply < 30; ply++) {
      for (std::uint16_t& h : threads[0].search.ordering.history)
        h = static_cast<std::uint16_t>(history_values[pick(random)]);
      threads[0].search.ordering.killers[3][0] = threads[0].search.ordering.killers[3][1] = 0;
      attack_info check;
      find_checkers(board, check);
      if (check.checker_count == 0) {
        std::vector<std::string> quiets;
        for (const std::string& t : walk(0))
          if (move_is_quiet(board, legal_move(board, t.c_str()))) quiets.push_back(t);
        EXPECT_EQ(quiets, quiets_by_history({})) << root << " ply " << ply;
      }
      move_list legal;
      list_legal(board, legal);
      if (legal.count == 0) break;
      undo_record undo;
      make_move(board, legal.moves[random() % legal.count], undo);
    }
  }
}

TEST_F(picker_case, every_legal_move_exactly_once_along_random_games) {
  const char* const roots[] = {
      start_fen,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
  };
  unsigned seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  int positions = 0;
  for (const char* root : roots) {
    board_from_moves(board, root);
    for (int ply = 0; ply < 40; ply++) {
      move_list legal;
      list_legal(board, legal);
      if (legal.count == 0) break;
      std::vector<std::string> expected = sorted(texts_of(legal));
      const int tries[][3] = {
          {0, 0, 0},
          {legal.moves[next(legal.count)], legal.moves[next(legal.count)], legal.moves[next(legal.count)]},
          {mv_make(sq_make(4 + next(8), 4 + next(8)), sq_make(4 + next(8), 4 + next(8))),
           mv_make(sq_make(4 + next(8), 4 + next(8)), sq_make(4 + next(8), 4 + next(8))),
           legal.moves[next(legal.count)]},
      };
      for (const auto& t : tries) {
        threads[0].search.ordering.killers[3][0] = static_cast<std::uint16_t>(t[1]);
        threads[0].search.ordering.killers[3][1] = static_cast<std::uint16_t>(t[2] != t[1] ? t[2] : 0);
        EXPECT_EQ(sorted(walk(t[0])), expected) << root << " ply " << ply;
      }
      positions++;
      undo_record undo;
      make_move(board, legal.moves[next(legal.count)], undo);
    }
  }
  EXPECT_GT(positions, 100);
}

// The quiescence capture stage drops, with a skip limit set, exactly the
// captures that delta pruning would pass over with a bound at or below the
// limit (and that give no check); every other capture comes in its order.
TEST_F(picker_case, delta_skip_drops_exactly_the_captures_pruned_without_effect) {
  const char* const roots[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
  };
  unsigned seed = 4321;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  auto walk_captures = [&](int base, int limit) {
    attack_info check;
    find_checkers(board, check);
    move_picker picker;
    picker_start_quiescence(picker, board, check, plan_quiescence_captures);
    picker.delta_base = base;
    picker.delta_skip_limit = limit;
    std::vector<int> out;
    for (int m; (m = picker_next_quiescence(picker)) != 0;) out.push_back(m);
    return out;
  };
  int dropped = 0;
  for (const char* root : roots) {
    board_from_moves(board, root);
    for (int ply = 0; ply < 30; ply++) {
      move_list legal;
      list_legal(board, legal);
      if (legal.count == 0) break;
      if (!in_check(board)) {
        const std::vector<int> all = walk_captures(0, delta_skip_off);
        for (const int base : {-200, 0})
          for (const int limit : {100, 325, 500, 1000}) {
            std::vector<int> expected;
            for (const int m : all) {
              int value = 0;
              if (delta_bound(board, m, base, value) && value <= limit && !gives_check(board, m))
                dropped++;
              else
                expected.push_back(m);
            }
            EXPECT_EQ(walk_captures(base, limit), expected) << root << " ply " << ply << " limit " << limit;
          }
      }
      undo_record undo;
      make_move(board, legal.moves[next(legal.count)], undo);
    }
  }
  EXPECT_GT(dropped, 50);
}
