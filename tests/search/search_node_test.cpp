// The main and quiescence searches called directly: mate and draw scores,
// repetition, the fifty-move rule, the table, the bitbase probe and the
// node-count hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/bitbase_library.h"
#include "board/move_text.h"
#include "control/search_state.h"
#include "search/hash_table.h"
#include "search/move_picker.h"
#include "search/params.h"
#include "search/quiescence.h"
#include "search/search.h"
#include "support/board_helpers.h"
#include "support/search_fixture.h"

namespace {

struct search_case : ::testing::Test {
  board_state board;
  std::uint16_t pv[256];
  void SetUp() override { search_fixture_setup(); }

  int search(const char* fen, int depth, int height = 1, node_kind type = node_pv, int alpha = -30000, int beta = 30000,
             const std::vector<std::string>& moves = {}) {
    board_from_moves(board, fen, moves);
    threads[0].search.depth = depth;
    return search_node(board, alpha, beta, depth, height, pv, type, false, threads[0].search);
  }
  bool stored(std::uint64_t key) {
    hash_entry e;
    return hash_probe(key, e);
  }
};

const char* const back_rank_mate_in_1 = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
const char* const mated_on_back_rank = "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1";
const char* const mate_in_2 = "2r3k1/5ppp/8/8/8/8/3Q1PPP/3R2K1 w - - 0 1";
const char* const stalemated = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";

}  // namespace

TEST_F(search_case, mate_and_stalemate_scores_count_height) {
  struct row {
    const char* fen;
    int depth, height, score;
    const char* first;  // first move of the variation, if any
  };
  const row rows[] = {
      {back_rank_mate_in_1, 1, 1, 29998, "a1a8"},
      {back_rank_mate_in_1, 3, 1, 29998, "a1a8"},
      {back_rank_mate_in_1, 2, 6, 29993, "a1a8"},
      {mate_in_2, 4, 1, 29996, "d2d8"},
      {mated_on_back_rank, 3, 1, -29999, nullptr},
      {mated_on_back_rank, 3, 7, -29993, nullptr},
      {mated_on_back_rank, 0, 2, -29998, nullptr},  // through the quiescence search
      {stalemated, 3, 1, 0, nullptr},
  };
  for (const row& r : rows) {
    search_fixture_setup();
    EXPECT_EQ(search(r.fen, r.depth, r.height), r.score) << r.fen << " depth " << r.depth;
    if (r.first != nullptr) {
      EXPECT_EQ(move_string(pv[0]), r.first) << r.fen;
    } else {
      EXPECT_EQ(pv[0], 0) << r.fen;
    }
  }
}

TEST_F(search_case, mate_in_2_variation_and_table_reads_at_other_heights) {
  EXPECT_EQ(search(mate_in_2, 4), 29996);
  EXPECT_EQ(move_string(pv[0]), "d2d8");
  EXPECT_EQ(move_string(pv[1]), "c8d8");
  EXPECT_EQ(move_string(pv[2]), "d1d8");
  EXPECT_EQ(pv[3], 0);
  // The stored exact result answers a null-window search at once, shifted
  // to the height where it is read.
  const std::uint64_t before = threads[0].search.nodes;
  EXPECT_EQ(search(mate_in_2, 4, 1, node_cut, 29995, 29996), 29996);
  EXPECT_EQ(search(mate_in_2, 4, 3, node_cut, 29993, 29994), 29994);
  EXPECT_EQ(threads[0].search.nodes - before, 2u);
}

TEST_F(search_case, repetition_scores_zero_even_with_a_mate_on_the_board) {
  const std::vector<std::string> shuffle = {"g1h1", "g8h8", "h1g1", "h8g8"};
  EXPECT_EQ(search(back_rank_mate_in_1, 3, 1, node_pv, -30000, 30000, shuffle), 0);
  EXPECT_EQ(pv[0], 0);
  board_from_moves(board, back_rank_mate_in_1, shuffle);
  EXPECT_EQ(enter_quiescence(board, -30000, 30000, 0, 3, pv, threads[0].search), 0);
  // Three plies back is no repetition (another side to move).
  EXPECT_EQ(search(back_rank_mate_in_1, 3, 1, node_pv, -30000, 30000, {"g1h1", "g8h8", "h1g1"}), 0 + 0);
  EXPECT_EQ(search(back_rank_mate_in_1, 3, 1, node_pv, -30000, 30000, {"g1h1", "g8h8"}), 29998);
}

TEST_F(search_case, fifty_move_rule_yields_to_mate) {
  struct row {
    const char* fen;
    int score;
  };
  const row rows[] = {
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 100 80", -29999},  // mated on the hundredth ply
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 101 80", 0},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 100 80", 0},     // mate in one, but the clock ran out
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80", 29998},  // the mate resets nothing: no draw yet
  };
  for (const row& r : rows) {
    search_fixture_setup();
    EXPECT_EQ(search(r.fen, 3), r.score) << r.fen;
  }
}

// The guess of the move after each one the picker hands out, against the
// moves it then hands out: a guess is the next move, or one the picker
// passes over (a losing capture it keeps for later, a killer that no
// longer fits), never a castling killer.
TEST_F(search_case, next_move_guess_follows_the_picker) {
  struct row {
    const char* fen;
    const char* killers[2];
  };
  const row rows[] = {
      // Captures of every kind: pawn takes queen, an even trade, a losing
      // capture and promotions; a king step, then a queen move the queen
      // on d5 blocks, as killers.
      {"4k3/7P/8/1p1q4/p3P3/8/8/3QK3 w - - 0 1", {"e1f2", "d1d6"}},
      // A queen move, then castling, as killers.
      {"r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq - 0 1", {"d2h6", "e1g1"}},
  };
  for (const row& r : rows) {
    board_from_moves(board, r.fen);
    for (int i = 0; i < 2; i++) {
      const int from = sq_make(r.killers[i][0] - 'a' + 4, r.killers[i][1] - '1' + 4);
      const int to = sq_make(r.killers[i][2] - 'a' + 4, r.killers[i][3] - '1' + 4);
      const bool castle = std::string(r.killers[i]) == "e1g1";
      const int killer = castle ? legal_move(board, "e1g1") : mv_make(from, to);
      threads[0].search.ordering.killers[3][i] = static_cast<std::uint16_t>(killer);
    }
    attack_info check;
    find_checkers(board, check);
    move_picker picker;
    picker_start(picker, board, check, 3, 0, threads[0].search.ordering);
    std::vector<int> handed, guessed;
    for (int m; (m = picker_next(picker, threads[0].search.ordering)) != 0;) {
      handed.push_back(m);
      guessed.push_back(picker_next_guess(picker));
      EXPECT_FALSE(picker.list_stage == stage_killers && mv_is_castle(guessed.back()));
    }
    ASSERT_GE(handed.size(), 3u) << r.fen;
    int hits = 0;
    for (std::size_t i = 0; i + 1 < handed.size(); i++) hits += guessed[i] == handed[i + 1];
    // Most guesses name the very next move; none names a move the board
    // does not have, except a killer the picker then passes over.
    EXPECT_GE(2 * hits, static_cast<int>(handed.size())) << r.fen;
    for (int g : guessed) {
      if (g == 0) continue;
      const bool handed_out = std::find(handed.begin(), handed.end(), g) != handed.end();
      const auto& killers = threads[0].search.ordering.killers[3];
      const bool killer = g == killers[0] || g == killers[1];
      EXPECT_TRUE(handed_out || killer || !keeps_king_safe(board, g)) << r.fen << " " << move_string(g);
    }
    threads[0].search.ordering.killers[3][0] = threads[0].search.ordering.killers[3][1] = 0;
  }
}

TEST_F(search_case, quiescence_stand_pat_cut_is_stored_as_lower_bound) {
  board_from_moves(board, start_fen);
  const int v = enter_quiescence(board, -3000, -2999, 0, 4, pv, threads[0].search);
  EXPECT_GE(v, -2999);
  hash_entry e;
  ASSERT_TRUE(hash_probe(board.hash_key, e));
  EXPECT_EQ(e.gen_bound & 3, bound_lower);
  EXPECT_EQ(e.depth, 0);
  EXPECT_EQ(e.move, 0);
  EXPECT_EQ(e.value, score_to_hash(v, 4));
}

TEST_F(search_case, quiescence_mate_and_cornered_king_store_nothing) {
  struct row {
    const char* fen;
    int height;
    int score;
    bool stores;
  };
  const row rows[] = {
      {mated_on_back_rank, 5, -29995, false},
      {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", 3, 0, false},  // bare king in the corner, every step covered
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 3, 0, false},  // the same on h8
      {"1k6/8/1K6/8/8/8/8/3Q4 b - - 0 1", 3, 1, true},  // on an edge: evaluated and stored
  };
  for (const row& r : rows) {
    search_fixture_setup();
    board_from_moves(board, r.fen);
    const int v = enter_quiescence(board, -30000, 30000, 0, r.height, pv, threads[0].search);
    if (!r.stores) {
      EXPECT_EQ(v, r.score) << r.fen;
    }
    EXPECT_EQ(stored(board.hash_key), r.stores) << r.fen;
  }
}

namespace {

struct probe_call {
  int args[9];
};
std::vector<probe_call> probe_calls;
int probe_answer;

int fake_probe(int side, int wk, int bk, int p1, int s1, int p2, int s2, int p3, int s3) {
  probe_calls.push_back({{side, wk, bk, p1, s1, p2, s2, p3, s3}});
  return probe_answer;
}

struct bitbase_case : search_case {
  void SetUp() override {
    search_case::SetUp();
    search_bitbase_probe = fake_probe;
    probe_calls.clear();
  }
  void TearDown() override { search_bitbase_probe = nullptr; }
};

}  // namespace

TEST_F(bitbase_case, probe_results_become_scores_at_their_height) {
  const char* const kqk = "8/8/8/4k3/8/8/8/3QK3 w - - 0 1";
  struct row {
    int answer, height, score;
  };
  const row rows[] = {
      {5000, 3, 4880},
      {-5000, 3, -4880},
      {0, 3, 0},
      {2500, 3, 2500},
      {-2500, 3, -2500},
      {29900, 3, 29897},
      {-29900, 3, -29897},
      {29744, 9, 29744},
      {-29744, 9, -29744},
      // However deep, a known result stays above the known threshold.
      {5000, 60, 3001},
      {-5000, 60, -3001},
      {3001, 3, 3001},
      {-3001, 3, -3001},
  };
  for (const row& r : rows) {
    probe_answer = r.answer;
    EXPECT_EQ(search(kqk, 3, r.height), r.score) << r.answer << " at " << r.height;
  }
  ASSERT_FALSE(probe_calls.empty());
  // White to move, kings e1 and e5, the queen on d1.
  const int expected[9] = {0, 4, 36, 2, 3, 0, 0, 0, 0};
  for (int i = 0; i < 9; i++) EXPECT_EQ(probe_calls.back().args[i], expected[i]) << i;
}

TEST_F(bitbase_case, a_lost_probe_in_check_without_moves_is_mate) {
  probe_answer = -5000;
  EXPECT_EQ(search("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", 3, 4), -29996);
  probe_answer = -5000;
  EXPECT_EQ(search("k7/8/1K6/8/8/8/8/1Q6 b - - 0 1", 3, 4), -4840);
}

TEST_F(bitbase_case, probe_arguments_and_conditions) {
  // White rook and pawn, black knight: slots in the order white pieces,
  // white pawns, black pieces, black pawns, with the piece codes.
  probe_answer = 0;
  EXPECT_EQ(search("8/8/2n5/4k3/8/6P1/8/R3K3 b - - 0 1", 4, 2), 0);
  ASSERT_EQ(probe_calls.size(), 1u);
  const int expected[9] = {1, 4, 36, 3, 0, 6, 22, 11, 42};
  for (int i = 0; i < 9; i++) EXPECT_EQ(probe_calls[0].args[i], expected[i]) << i;
  // Five men are probed only at the height two thirds into the iteration,
  // or after a capture or pawn move; fewer men up to that height.
  struct row {
    const char* fen;
    std::vector<std::string> moves;
    int iteration, height;
    bool probes;
  };
  const row rows[] = {
      {"8/8/2n5/4k3/8/6P1/8/R3K3 b - - 0 1", {}, 4, 3, false},
      {"8/8/2n5/4k3/8/6P1/8/R3K3 b - - 0 1", {}, 9, 5, false},
      {"8/8/2n5/4k3/8/6P1/8/R3K3 b - - 0 1", {}, 9, 6, true},
      {"8/8/2n5/4k3/8/6P1/8/R3K3 w - - 0 1", {"g3g4"}, 9, 3, true},
      {"8/8/2n5/4k3/8/6P1/8/R3K3 w - - 0 1", {"a1a2"}, 9, 3, false},
      {"8/8/8/4k3/8/6P1/8/R3K3 b - - 0 1", {}, 9, 3, false},
      {"8/8/8/4k3/8/6P1/8/R3K3 b - - 0 1", {}, 3, 5, true},
      {"8/8/8/4k3/8/6P1/8/R3K3 w - - 0 1", {"a1a2"}, 9, 3, false},
      {"8/8/8/4k3/8/6P1/8/R3K3 w - - 0 1", {"e1d2"}, 9, 8, true},
      {"8/8/2n5/4k3/8/6P1/1p6/R3K3 w - - 0 1", {}, 3, 1, false},  // six men
  };
  for (const row& r : rows) {
    probe_calls.clear();
    board_from_moves(board, r.fen, r.moves);
    threads[0].search.depth = r.iteration;
    // At depth 1 the children are quiescence nodes, which never probe:
    // only the node itself can ask.
    hash_clear();
    probe_answer = egbb_no_answer;
    search_node(board, -30000, 30000, 1, r.height, pv, node_pv, false, threads[0].search);
    EXPECT_EQ(!probe_calls.empty(), r.probes) << r.fen << " iteration " << r.iteration << " height " << r.height;
  }
}

TEST_F(search_case, a_stopped_worker_abandons_its_search_at_the_countdown) {
  board_from_moves(board, start_fen);
  threads[1].search.stop = 1;
  threads[1].search.poll_interval = 50;
  threads[1].search.poll_countdown = 50;
  threads[1].search.depth = 6;
  EXPECT_THROW(search_node(board, -30000, 30000, 6, 1, pv, node_pv, false, threads[1].search), search_abort);
  EXPECT_EQ(threads[1].search.nodes, 50u);
  EXPECT_EQ(threads[1].search.poll_countdown, 50);
  // Without the stop flag the countdown just reloads.
  threads[1].search.stop = 0;
  board_from_moves(board, start_fen);
  search_node(board, -30000, 30000, 2, 1, pv, node_pv, false, threads[1].search);
  EXPECT_GT(threads[1].search.nodes, 50u);
  EXPECT_GE(threads[1].search.poll_countdown, 1);
  EXPECT_LE(threads[1].search.poll_countdown, 50);
  threads[1].search.poll_interval = 1 << 30;
  threads[1].search.poll_countdown = 1 << 30;
}

// The search reaches its owner only through the installed poll: once per
// interval of every thread's nodes, and the poll's abort ends the search.
std::vector<std::pair<int, std::uint64_t>> poll_calls;

// Ends thread 1's search at its second poll.
void counting_poll(search_thread_record& thread) {
  poll_calls.push_back({thread.index, static_cast<std::uint64_t>(thread.nodes)});
  if (thread.index == 1 && thread.nodes >= 80) throw search_abort{};
}

TEST_F(search_case, the_installed_poll_runs_once_an_interval_and_may_abort) {
  poll_calls.clear();
  search_poll = counting_poll;
  for (int thread : {0, 1}) {
    threads[thread].search.poll_interval = 40;
    threads[thread].search.poll_countdown = 40;
  }
  board_from_moves(board, start_fen);
  threads[0].search.depth = 5;
  search_node(board, -30000, 30000, 3, 1, pv, node_pv, false, threads[0].search);
  const std::uint64_t main_nodes = threads[0].search.nodes;
  ASSERT_GE(main_nodes, 80u);
  ASSERT_EQ(poll_calls.size(), main_nodes / 40);
  for (std::size_t i = 0; i < poll_calls.size(); ++i)
    EXPECT_EQ(poll_calls[i], std::make_pair(0, static_cast<std::uint64_t>(40 * (i + 1))));

  poll_calls.clear();
  board_from_moves(board, start_fen);
  threads[1].search.depth = 6;
  EXPECT_THROW(search_node(board, -30000, 30000, 6, 1, pv, node_pv, false, threads[1].search), search_abort);
  ASSERT_EQ(poll_calls.size(), 2u);
  EXPECT_EQ(poll_calls[1], std::make_pair(1, std::uint64_t{80}));
  EXPECT_EQ(threads[1].search.nodes, 80u);
  search_poll = search_poll_stop_only;
}

// After the null move White still mates at once (black's only move is Kg8,
// then Rb8#), so against a window next to the mate scores the null move
// fails high with a mate score.
TEST_F(search_case, null_move_cut_is_capped_unless_verified) {
  struct row {
    const char* fen;
    bool verification, endgame_only;
    int score;
  };
  const char* const two_rooks = "7k/R7/8/8/8/8/8/1R4K1 w - - 0 1";
  const char* const two_rooks_and_bishop = "7k/R7/8/8/8/8/8/1R4KB w - - 0 1";
  const row rows[] = {
      {two_rooks, false, false, 29744},           // no verification: the capped bound
      {two_rooks, true, false, 29998},            // verified: the mate itself
      {two_rooks, true, true, 29998},             // two pieces: an endgame, verified
      {two_rooks_and_bishop, true, true, 29744},  // three pieces: not verified
      {two_rooks_and_bishop, true, false, 29998},
  };
  for (const row& r : rows) {
    search_fixture_setup();
    verification_enabled = r.verification;
    verification_endgame = r.endgame_only;
    EXPECT_EQ(search(r.fen, 6, 1, node_cut, 29000, 29001), r.score) << r.fen << " " << r.verification;
    hash_entry e;
    ASSERT_TRUE(hash_probe(board.hash_key, e));
    EXPECT_EQ(e.depth, 6);
    EXPECT_EQ(e.gen_bound & 3, bound_lower);
    EXPECT_EQ(score_from_hash(e.value, 1), r.score);
    if (r.score == 29744) {
      EXPECT_EQ(e.move, 0);
    }
  }
  search_fixture_setup();
}

// Delta pruning through its observable effect, the number of nodes: with a
// null window far above the stand-pat score, hopeless captures are skipped;
// queen captures, captures of a pawn about to promote and pawn moves to the
// seventh rank never are, and a wide window prunes nothing.
TEST_F(search_case, delta_pruning_skips_only_hopeless_captures_at_null_windows) {
  struct row {
    const char* fen;
    bool null_window;
    bool pruned;
  };
  const row rows[] = {
      {"4k3/q7/8/3p1p2/4P3/8/8/4K3 w - - 0 1", true, true},    // exd5, exf5: a pawn each
      {"4k3/q7/8/3p1p2/4P3/8/8/4K3 w - - 0 1", false, false},  // the same, wide window
      {"4k3/r7/8/3q4/4P3/8/8/4K3 w - - 0 1", true, false},     // exd5 takes a queen
      {"4k3/q7/8/8/8/8/3p4/1N3K2 w - - 0 1", true, false},     // Nxd2: the pawn was about to promote
      {"4k3/2p4q/1P6/8/8/8/8/5K2 w - - 0 1", true, false},     // bxc7 lands on the seventh rank
  };
  for (const row& r : rows) {
    std::uint64_t nodes[2];
    for (int on = 0; on < 2; on++) {
      search_fixture_setup();
      delta_pruning = on == 1;
      board_from_moves(board, r.fen);
      const int alpha = r.null_window ? 0 : -30000;
      const int beta = r.null_window ? 1 : 30000;
      enter_quiescence(board, alpha, beta, 0, 3, pv, threads[0].search);
      nodes[on] = threads[0].search.nodes;
    }
    if (r.pruned) {
      EXPECT_LT(nodes[1], nodes[0]) << r.fen;
    } else {
      EXPECT_EQ(nodes[1], nodes[0]) << r.fen;
    }
  }
  search_fixture_setup();
}
