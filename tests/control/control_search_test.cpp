// The search control in-process: aspiration windows, root search, reports,
// best-move choice and whole iterative deepening runs on small positions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "control/iterate.h"
#include "control/report.h"
#include "control/root_search.h"
#include "control/search_start.h"
#include "control/search_state.h"
#include "control/time_manager.h"
#include "protocol/best_move.h"
#include "protocol/info_lines.h"
#include "protocol/command_loop.h"
#include "protocol/options.h"
#include "search/hash_table.h"
#include "search/move_picker.h"
#include "search/move_sort.h"
#include "search/params.h"
#include "search/search.h"
#include "support/board_helpers.h"
#include "support/engine_io.h"
#include "support/engine_reset.h"
#include "support/uci_search.h"

namespace {

// The preparation of a search to a fixed depth, as go makes it, on the
// engine as the test left it (tests begin with engine_reset).
search_request depth_request(int depth, int lines) {
  search_request request;
  request.depth_limit = depth;
  request.lines = lines;
  request.quiet = true;
  const option_records records = options_read();
  request.options = records.search;
  request.tablebase = records.tablebase;
  return request;
}

void run_search(const char* fen, const search_request& request) {
  board_from_fen(search_limits.board, fen);
  search_start(request);
}

void run_search(const char* fen, int depth, int lines) { run_search(fen, depth_request(depth, lines)); }

std::string line_text(int thread, int k) {
  std::string text;
  for (int i = 0; threads[thread].lines[k].pv[i] != 0; ++i) {
    if (i > 0) text += ' ';
    text += move_string(threads[thread].lines[k].pv[i]);
  }
  return text;
}

}  // namespace

TEST(control_window, decisions_after_a_line) {
  struct window_case {
    int alpha, beta, delta, value;
    bool done;
    int new_alpha, new_beta, new_delta;
  };
  const window_case cases[] = {
      // exact: centred on the value
      {-30000, 30000, 16, 35, true, 19, 51, 16},
      // exact mate score: window kept
      {-30000, 30000, 16, 29990, true, -30000, 30000, 16},
      {-100, 30000, 16, -29995, false, -30000, 30000, 32},
      // fail high and low: one side widens, the step doubles
      {0, 32, 16, 40, false, 0, 48, 32},
      {0, 32, 16, -5, false, -16, 32, 32},
      // a mate bound opens its side to the mate score at once; the step
      // still doubles, as after every failed search
      {-50, -10, 64, -29990, false, -30000, -10, 128},
      {10, 50, 16, 29995, false, 10, 30000, 32},
      // never beyond the score range
      {-29700, -29600, 512, -29700, false, -30000, -29600, 1024},
      {29100, 29300, 512, 29300, false, 29100, 29812, 1024},
      {-40, 40, 65536, 40, false, -40, 30000, 65536},
      // a side that is already fully open ends the line as it stands
      {-30000, 10, 16, -30000, true, -30000, 10, 16},
      {-10, 30000, 16, 30000, true, -10, 30000, 16},
      // exact near the edge: clamped
      {29000, 30000, 512, 29700, true, 29188, 30000, 512},
  };
  for (const window_case& c : cases) {
    search_window w{c.alpha, c.beta};
    int delta = c.delta;
    bool done = window_update(w, delta, c.value);
    SCOPED_TRACE(testing::Message() << "window (" << c.alpha << ", " << c.beta << ") delta " << c.delta << " value "
                                    << c.value);
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(w.alpha, c.new_alpha);
    EXPECT_EQ(w.beta, c.new_beta);
    EXPECT_EQ(delta, c.new_delta);
  }
}

TEST(control_window, repeated_fail_lows_stay_inside_the_score_range) {
  search_window w{-20, 20};
  int delta = 16;
  int searches = 0;
  while (!window_update(w, delta, w.alpha) && searches < 100) {
    ++searches;
    EXPECT_GE(w.alpha, -30000);
  }
  EXPECT_LT(searches, 100);
  EXPECT_EQ(w.alpha, -30000);
}

TEST(control_report, mate_distance_in_moves) {
  const int cases[][2] = {{29999, 1},   {29998, 1}, {29997, 2},  {29995, 3}, {-29998, -1}, {-29996, -2},
                          {29745, 128}, {29744, 0}, {-29744, 0}, {0, 0},     {3500, 0}};
  for (const auto& c : cases) EXPECT_EQ(report_mate_distance(c[0]), c[1]) << c[0];
}

TEST(control_report, variation_text_is_cut_before_511_characters) {
  std::uint16_t pv[max_pv_length] = {};
  // e2e4 (four characters) 120 times, then a promotion; a no_move ends it.
  const int e2e4 = 12 << 6 | 28;
  for (int i = 0; i < 120; ++i) pv[i] = e2e4;
  char text[512];
  int length = info_pv_text(pv, text);
  EXPECT_EQ(length, static_cast<int>(std::strlen(text)));
  // Appending goes on while the text is at most 505 long: 102 moves, 509.
  EXPECT_EQ(length, 509);
  EXPECT_NE(text[length - 1], ' ');

  const int e7e8q = 0xB000 | 52 << 6 | 60;
  std::uint16_t short_pv[4] = {static_cast<std::uint16_t>(e7e8q), 11, e2e4, 0};
  info_pv_text(short_pv, text);
  EXPECT_STREQ(text, "e7e8q null e2e4");
}

TEST(control_report, lines_printed_best_first_each_with_its_own_bound) {
  engine_reset();
  search_reset();
  report_lines_clear();
  search_limits.quiet = 0;
  search_limits.multipv = 2;
  board_state board;
  board_from_fen(board, start_fen);
  struct line_case {
    const char* move;
    int value;
    int bound;
  };
  // Line 0 exact, line 1 failed high above line 0, line 2 failed low.
  const line_case lines[] = {{"e2e4", 30, 3}, {"d2d4", 45, 2}, {"g1f3", -10, 1}};
  std::string output;
  for (int k = 0; k < 3; ++k) {
    pv_line_record& line = threads[0].lines[k];
    line.move = legal_move(board, lines[k].move);
    line.value = lines[k].value;
    line.bound = lines[k].bound;
    line.depth = 6;
    line.pv[0] = static_cast<std::uint16_t>(line.move);
    line.pv[1] = 0;
    threads[0].pv_index = k;
    output = captured_stdout([] { report_pv(threads[0]); });
  }
  std::vector<std::string> printed = split_lines(output);
  ASSERT_EQ(printed.size(), 3u) << output;
  EXPECT_NE(printed[0].find("info multipv 1 depth 6 "), std::string::npos) << printed[0];
  EXPECT_NE(printed[0].find("score cp 45 lowerbound time "), std::string::npos) << printed[0];
  EXPECT_NE(printed[0].find(" pv d2d4"), std::string::npos) << printed[0];
  EXPECT_NE(printed[1].find("info multipv 2 "), std::string::npos) << printed[1];
  EXPECT_NE(printed[1].find("score cp 30 time "), std::string::npos) << printed[1];
  EXPECT_NE(printed[1].find(" pv e2e4"), std::string::npos) << printed[1];
  EXPECT_NE(printed[2].find("info multipv 3 "), std::string::npos) << printed[2];
  EXPECT_NE(printed[2].find("score cp -10 upperbound time "), std::string::npos) << printed[2];
  EXPECT_NE(printed[2].find(" pv g1f3"), std::string::npos) << printed[2];
  // The entries stay by line: no line is dropped or shown twice.
  EXPECT_EQ(report_lines[0].value, 30);
  EXPECT_EQ(report_lines[1].value, 45);
  EXPECT_EQ(report_lines[2].value, -10);
}

// Depth 6 showed e2e4, d2d4, g1f3; the first line of depth 7 is d2d4. The
// block shows it, then the depth-6 lines of the two other moves: not d2d4's
// old line in the place of e2e4's, and without losing e2e4.
TEST(control_report, a_new_line_replaces_its_own_move_s_older_line) {
  engine_reset();
  search_reset();
  report_lines_clear();
  search_limits.quiet = 0;
  search_limits.multipv = 2;
  board_state board;
  board_from_fen(board, start_fen);
  auto report = [&](int k, const char* move, int value, int depth) {
    pv_line_record& line = threads[0].lines[k];
    line.move = legal_move(board, move);
    line.value = value;
    line.bound = 3;
    line.depth = depth;
    line.pv[0] = static_cast<std::uint16_t>(line.move);
    line.pv[1] = 0;
    threads[0].pv_index = k;
    return split_lines(captured_stdout([] { report_pv(threads[0]); }));
  };
  report(0, "e2e4", 30, 6);
  report(1, "d2d4", 20, 6);
  report(2, "g1f3", 10, 6);
  std::vector<std::string> printed = report(0, "d2d4", 25, 7);
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_EQ(printed[0].rfind("info multipv 1 depth 7 seldepth 0 score cp 25 time ", 0), 0u) << printed[0];
  EXPECT_NE(printed[0].find(" pv d2d4"), std::string::npos) << printed[0];
  EXPECT_EQ(printed[1].rfind("info multipv 2 depth 6 seldepth 0 score cp 30 time ", 0), 0u) << printed[1];
  EXPECT_NE(printed[1].find(" pv e2e4"), std::string::npos) << printed[1];
  EXPECT_EQ(printed[2].rfind("info multipv 3 depth 6 seldepth 0 score cp 10 time ", 0), 0u) << printed[2];
  EXPECT_NE(printed[2].find(" pv g1f3"), std::string::npos) << printed[2];
  // The second line of depth 7 (e2e4, now below g1f3's old score) joins
  // the new lines ahead of every older one.
  printed = report(1, "e2e4", 5, 7);
  ASSERT_EQ(printed.size(), 3u);
  EXPECT_NE(printed[0].find("depth 7 seldepth 0 score cp 25 time "), std::string::npos) << printed[0];
  EXPECT_NE(printed[1].find("depth 7 seldepth 0 score cp 5 time "), std::string::npos) << printed[1];
  EXPECT_NE(printed[2].find("depth 6 seldepth 0 score cp 10 time "), std::string::npos) << printed[2];
}

TEST(control_report, depth_one_prints_only_with_its_last_line_and_mates_in_moves) {
  engine_reset();
  search_reset();
  report_lines_clear();
  search_limits.quiet = 0;
  search_limits.multipv = 1;
  board_state board;
  board_from_fen(board, start_fen);
  pv_line_record& first = threads[0].lines[0];
  first.move = legal_move(board, "e2e4");
  first.value = 29999;
  first.bound = 3;
  first.depth = 1;
  first.pv[0] = static_cast<std::uint16_t>(first.move);
  first.pv[1] = 0;
  threads[0].pv_index = 0;
  EXPECT_EQ(captured_stdout([] { report_pv(threads[0]); }), "");
  pv_line_record& second = threads[0].lines[1];
  second.move = legal_move(board, "d2d4");
  second.value = -29998;
  second.bound = 3;
  second.depth = 1;
  second.pv[0] = static_cast<std::uint16_t>(second.move);
  second.pv[1] = 0;
  threads[0].pv_index = 1;
  std::vector<std::string> printed = split_lines(captured_stdout([] { report_pv(threads[0]); }));
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_NE(printed[0].find("score mate 1 time"), std::string::npos) << printed[0];
  EXPECT_NE(printed[1].find("score mate -1 time"), std::string::npos) << printed[1];
}

TEST(control_root, sort_keeps_equal_scores_in_order) {
  move_list list;
  list.count = 6;
  const int scores[6] = {5, 9, 5, -32767, 9, 7};
  for (int i = 0; i < 6; ++i) {
    list.moves[i] = static_cast<move16>(100 + i);
    list.scores[i] = static_cast<std::int16_t>(scores[i]);
  }
  sort_moves(list);
  const int expected_moves[6] = {101, 104, 105, 100, 102, 103};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list.moves[i], expected_moves[i]) << i;
}

TEST(control_root, new_depth_of_root_moves) {
  struct depth_case {
    const char* fen;
    const char* move;
    bool single_reply;
    int depth;
    int capture_extended;
  };
  const depth_case cases[] = {
      // a quiet move that gives no check: one ply less
      {start_fen, "g1f3", false, 5, 0},
      // a checking move keeps the depth
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", false, 6, 0},
      // a capture that wins material keeps the depth and is marked
      {"4k3/8/8/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", false, 6, 1},
      // a capture that loses more than 100: one ply less
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", false, 5, 0},
      // a pawn that becomes passed keeps the depth; one still blocked does not
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", false, 6, 0},
      {"4k3/5p2/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", false, 5, 0},
      // the single reply to a check keeps the depth
      {start_fen, "g1f3", true, 6, 0},
      // taking a piece down to three men in all, or three against two,
      // keeps the depth without the capture mark
      {"4k3/8/8/8/8/8/4n3/4K3 w - - 0 1", "e1e2", false, 6, 0},
      {"4k3/8/8/8/8/8/4n3/R3KB2 w - - 0 1", "f1e2", false, 6, 0},
      {"r3k3/8/8/8/8/8/4n3/R3KB2 w - - 0 1", "f1e2", false, 6, 1},
  };
  for (const depth_case& c : cases) {
    board_state board;
    board_from_fen(board, c.fen);
    int move = legal_move(board, c.move);
    ASSERT_NE(move, 0) << c.move;
    SCOPED_TRACE(testing::Message() << c.fen << " " << c.move);
    const child_depth_record rule = child_depth(board, move, 6, node_pv, c.single_reply, few_pieces_left(board), false);
    EXPECT_EQ(rule.depth, c.depth);
    EXPECT_EQ(rule.capture_extended, c.capture_extended != 0);
  }
}

TEST(control_root, mate_bound_on_the_first_move_does_not_end_the_line) {
  engine_reset();
  // Black threatens Re1 and Qc1 mate. Searched first, taking the queen
  // allows the rook's mate and fails low with a mate-against score; the
  // sound h2h3 costs a pawn and fails low too under the window of a search
  // that still thought the capture good. The line must not end on the first.
  const char* fen = "4r1k1/5ppp/8/8/N7/8/1q1P1PPP/6K1 w - - 0 1";
  board_from_fen(search_limits.board, fen);
  search_reset();
  hash_new_search();
  search_setup(options_read().search);
  board_state& board = threads[0].board;
  board = search_limits.board;
  move_list& list = threads[0].root.list;
  list.count = 2;
  list.moves[0] = static_cast<move16>(legal_move(board, "a4b2"));
  list.moves[1] = static_cast<move16>(legal_move(board, "h2h3"));
  timer_start(threads[0]);
  ordering_reset(threads[0].search.ordering);
  threads[0].pv_index = 0;
  search_window w{-400, -300};
  int delta = 16;
  int searches = 0;
  for (;;) {
    board = search_limits.board;
    window_clamp(w);
    root_search_window(list, board, w.alpha, w.beta, 3, threads[0]);
    ++searches;
    if (searches == 1) {
      EXPECT_EQ(move_string(threads[0].lines[0].move), "a4b2");
      EXPECT_EQ(threads[0].lines[0].bound, bound_upper_line);
    }
    if (window_update(w, delta, threads[0].lines[0].value) || searches > 40) break;
  }
  EXPECT_GT(searches, 1);
  EXPECT_EQ(move_string(threads[0].lines[0].move), "h2h3");
  EXPECT_EQ(threads[0].lines[0].bound, bound_exact_line);
  EXPECT_GT(threads[0].lines[0].value, -29744);
  EXPECT_EQ(move_string(list.moves[0]), "h2h3");
}

TEST(control_root, variation_hints_leave_the_board_as_it_was) {
  engine_reset();
  hash_clear();
  board_state board;
  board_from_fen(board, start_fen);
  const board_state before = board;
  const char* moves[] = {"e2e4", "e7e5", "g1f3"};
  std::uint16_t pv[4] = {};
  board_state walk = board;
  std::uint64_t keys[3];
  for (int i = 0; i < 3; ++i) {
    keys[i] = walk.hash_key;
    pv[i] = static_cast<std::uint16_t>(legal_move(walk, moves[i]));
    undo_record undo;
    make_move(walk, pv[i], undo);
  }
  pv_to_hash(pv, board, threads[0].search);
  EXPECT_EQ(board.hash_key, before.hash_key);
  EXPECT_EQ(board.history_size, before.history_size);
  EXPECT_EQ(board.side_to_move, before.side_to_move);
  EXPECT_EQ(board.castle_rights, before.castle_rights);
  EXPECT_EQ(std::memcmp(board.occupant, before.occupant, sizeof board.occupant), 0);
  for (int i = 0; i < 3; ++i) {
    hash_entry entry;
    ASSERT_TRUE(hash_probe(keys[i], entry)) << i;
    EXPECT_EQ(entry.move, pv[i]);
    EXPECT_EQ(entry.depth, -127);
    EXPECT_EQ(entry.gen_bound & 3, 0);
  }
}

TEST(control_state, reset_clears_every_line_of_every_thread) {
  engine_reset();
  for (int t = 0; t < max_threads; ++t) {
    threads[t].pv_index = t % max_lines;
    threads[t].search.nodes = 1234;
    threads[t].search.stop = 1;
    for (pv_line_record& line : threads[t].lines) {
      line.move = 777;
      line.value = 55;
      line.bound = 3;
      line.depth = 9;
      line.pv[0] = 777;
    }
  }
  search_limits.infinite = 1;
  search_limits.multipv = 4;
  stop_state.limit_reached = true;
  stop_state.clear_best = true;
  search_reset();
  EXPECT_FALSE(stop_state.limit_reached);
  EXPECT_FALSE(stop_state.clear_best);
  EXPECT_EQ(search_limits.infinite, 0);
  EXPECT_EQ(search_limits.multipv, 4);
  for (int t = 0; t < max_threads; ++t) {
    EXPECT_EQ(static_cast<std::uint64_t>(threads[t].search.nodes), 0u);
    EXPECT_EQ(threads[t].search.stop, 0);
    EXPECT_EQ(threads[t].search.poll_countdown, 10000);
    for (int k = 0; k < max_lines; ++k) {
      const pv_line_record& line = threads[t].lines[k];
      EXPECT_EQ(line.move, 0) << t << " " << k;
      EXPECT_EQ(line.value, 0);
      EXPECT_EQ(line.depth, 0);
      EXPECT_EQ(line.pv[0], 0);
    }
  }
}

TEST(control_best_move, thread_choice_counts_a_fail_low_as_one_depth_less) {
  struct choice_case {
    const char* name;
    int depth[3], bound[3], value[3];
    int chosen;
  };
  const choice_case cases[] = {
      {"deeper wins over a higher score", {12, 13, 12}, {3, 3, 3}, {90, 10, 50}, 1},
      {"equal depth: higher score", {12, 12, 12}, {3, 3, 3}, {10, 40, 20}, 1},
      {"full tie: lower thread", {12, 12, 12}, {3, 3, 3}, {10, 10, 10}, 0},
      {"a deeper fail-low is only level", {12, 13, 11}, {3, 1, 3}, {30, 20, 90}, 0},
      {"a deeper fail-low with a higher score", {12, 13, 11}, {3, 1, 3}, {30, 40, 90}, 1},
      {"a fail-high keeps its depth", {12, 13, 12}, {3, 2, 3}, {30, 20, 90}, 1},
  };
  const int saved = thread_count;
  thread_count = 3;
  for (const choice_case& c : cases) {
    for (int t = 0; t < 3; ++t) {
      threads[t].lines[0].depth = c.depth[t];
      threads[t].lines[0].bound = c.bound[t];
      threads[t].lines[0].value = c.value[t];
    }
    EXPECT_EQ(best_move_thread(), c.chosen) << c.name;
  }
  thread_count = 1;
  EXPECT_EQ(best_move_thread(), 0);
  thread_count = saved;
}

TEST(control_best_move, bestmove_line_with_ponder_null_and_no_move) {
  engine_reset();
  board_state board;
  board_from_fen(board, "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  struct report_case {
    const char* name;
    std::vector<int> pv;
    const char* expected;
  };
  const int promote = legal_move(board, "b7b8q");
  board_state after = board;
  undo_record undo;
  make_move(after, promote, undo);
  const int reply = legal_move(after, "e8d7");
  const report_case cases[] = {
      {"with ponder", {promote, reply}, "bestmove b7b8q ponder e8d7"},
      {"one move", {promote}, "bestmove b7b8q"},
      {"null second move", {promote, 11}, "bestmove b7b8q"},
      {"no move at all", {}, "bestmove 0000"},
  };
  for (const report_case& c : cases) {
    search_reset();
    search_limits.quiet = 0;
    pv_line_record& line = threads[0].lines[0];
    line.move = c.pv.empty() ? 0 : c.pv[0];
    for (std::size_t i = 0; i < c.pv.size(); ++i) line.pv[i] = static_cast<std::uint16_t>(c.pv[i]);
    line.pv[c.pv.size()] = 0;
    std::vector<std::string> printed = split_lines(captured_stdout([] { report_best_move(level_record{}); }));
    ASSERT_EQ(printed.size(), 3u) << c.name;
    EXPECT_EQ(printed[0].rfind("info time ", 0), 0u) << printed[0];
    EXPECT_NE(printed[0].find(" cpuload "), std::string::npos) << printed[0];
    EXPECT_EQ(printed[1].rfind("info hashfull ", 0), 0u) << printed[1];
    EXPECT_EQ(printed[2], c.expected) << c.name;
  }
}

TEST(control_iterate, mates_found_with_their_variation_also_through_the_table) {
  struct mate_case {
    const char* fen;
    int depth;
    int value;
    const char* pv_prefix;
  };
  const mate_case cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 6, 29999, "a1a8"},
      {"2r3k1/5ppp/8/8/8/8/3Q1PPP/3R2K1 w - - 0 1", 10, 29997, "d2d8 c8d8 d1d8"},
      {"2rQ2k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 1 1", 8, -29998, "c8d8 d1d8"},
  };
  for (const mate_case& c : cases) {
    engine_reset();
    hash_clear();
    // Twice without clearing: the second run takes the mates from the table.
    for (int run = 0; run < 2; ++run) {
      run_search(c.fen, c.depth, 1);
      SCOPED_TRACE(testing::Message() << c.fen << " run " << run);
      EXPECT_EQ(threads[0].lines[0].value, c.value);
      EXPECT_EQ(threads[0].lines[0].bound, bound_exact_line);
      EXPECT_EQ(line_text(0, 0).rfind(c.pv_prefix, 0), 0u) << line_text(0, 0);
    }
  }
}

TEST(control_iterate, multipv_lines_have_distinct_moves_and_own_values) {
  engine_reset();
  // A quiet opening with close scores, and one where taking the queen is far
  // ahead of everything else, so that the weaker lines fall far outside a
  // window centred on the best line.
  const char* const fens[] = {
      "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
      "rnb1kbnr/pppp1ppp/8/4p1q1/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    run_search(fen, 6, 3);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(threads[0].lines[k].depth, 6) << k;
      EXPECT_NE(threads[0].lines[k].move, 0) << k;
      for (int j = 0; j < k; ++j) EXPECT_NE(threads[0].lines[k].move, threads[0].lines[j].move) << j << k;
      // Each line was searched to an exact score of its own.
      EXPECT_EQ(threads[0].lines[k].bound, bound_exact_line) << k;
    }
  }
  EXPECT_EQ(move_string(threads[0].lines[0].move), "f3g5");
  EXPECT_GT(threads[0].lines[0].value, threads[0].lines[1].value + 300);
}

TEST(control_iterate, fewer_legal_moves_than_lines_and_no_legal_move) {
  engine_reset();
  // Two legal moves, three lines asked for.
  run_search("7k/8/8/8/8/8/6q1/7K w - - 0 1", 3, 3);
  EXPECT_EQ(search_limits.multipv, 0);
  EXPECT_EQ(move_string(threads[0].lines[0].move), "h1g2");

  // After a search of two lines, a stalemate leaves nothing to report.
  run_search(start_fen, 3, 2);
  EXPECT_NE(threads[0].lines[1].move, 0);
  run_search("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 3, 2);
  EXPECT_EQ(search_limits.multipv, -1);
  search_limits.quiet = 0;
  std::vector<std::string> printed = split_lines(captured_stdout([] { report_best_move(level_record{}); }));
  ASSERT_FALSE(printed.empty());
  EXPECT_EQ(printed.back(), "bestmove 0000");
}

TEST(control_iterate, same_search_twice_from_a_cleared_table_is_identical) {
  const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  std::uint64_t nodes[2];
  int moves[2];
  for (int run = 0; run < 2; ++run) {
    engine_reset();
    hash_clear();
    run_search(fen, 6, 1);
    nodes[run] = threads[0].search.nodes;
    moves[run] = threads[0].lines[0].move;
  }
  EXPECT_EQ(nodes[0], nodes[1]);
  EXPECT_EQ(moves[0], moves[1]);
  EXPECT_GT(nodes[0], 0u);
}

TEST(control_iterate, stopping_rules_end_the_search_after_the_right_line) {
  engine_reset();
  struct stop_case {
    const char* name;
    int depth_limit;  // -1: none
    int lines;
    bool time_limit;
    double planned;
    bool infinite;
    int last_depth;
  };
  const stop_case cases[] = {
      {"depth limit", 3, 1, false, 0, false, 3},
      {"depth 0 still searches depth 1", 0, 1, false, 0, false, 1},
      {"planned time passed at the first line", -1, 1, true, 0, false, 1},
      {"every line of the last depth", 2, 3, false, 0, false, 2},
      // noted but not acted on: the search runs through every depth
      {"infinite ignores its limits", 2, 1, true, 0, true, 63},
  };
  for (const stop_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Bare kings: every depth is quick, so even depth 63 is reached at once.
    const char* fen = c.infinite ? "8/8/8/4k3/8/8/8/4K3 w - - 0 1" : start_fen;
    search_request request = depth_request(c.depth_limit, c.lines);
    request.has_time_limit = c.time_limit;
    request.time_planned = c.planned;
    request.time_max = 1e9;
    request.infinite = c.infinite;
    run_search(fen, request);
    for (int k = 0; k < c.lines; ++k) EXPECT_EQ(threads[0].lines[k].depth, c.last_depth) << k;
  }
}

namespace {

// What a search handed to the sink, in order.
struct recorded_reports {
  std::vector<int> started;
  std::vector<report_depth_record> done;
  std::vector<std::vector<report_line>> blocks;
  int statuses = 0;
};
recorded_reports recorded;

void record_started(int depth) { recorded.started.push_back(depth); }
void record_done(const report_depth_record& depth) { recorded.done.push_back(depth); }
void record_current_move(int, int) {}
void record_lines(const report_block_record& block) {
  std::vector<report_line> lines;
  for (int j = 0; j < block.count; ++j) lines.push_back(*block.lines[j]);
  recorded.blocks.push_back(lines);
}
void record_status(const report_status_record&) { ++recorded.statuses; }

}  // namespace

// Control reports through the installed sink only: with a sink that keeps
// the records, a whole MultiPV search writes nothing itself, and the
// records carry each depth's start and summary and blocks of distinct
// moves, best first, each line's variation headed by its own move.
TEST(control_report, a_search_hands_its_reports_to_the_sink_alone) {
  engine_reset();
  const report_sink_record saved = report_sink;
  report_sink = report_sink_record{record_started, record_done, record_current_move, record_lines, record_status};
  recorded = recorded_reports{};
  search_request request = depth_request(7, 3);
  request.quiet = false;
  const std::string output = captured_stdout([&] {
    run_search("r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3", request);
    report_status();
  });
  report_sink = saved;
  EXPECT_EQ(output, "");
  ASSERT_EQ(recorded.started.size(), 7u);
  ASSERT_EQ(recorded.done.size(), 7u);
  for (int d = 1; d <= 7; ++d) {
    EXPECT_EQ(recorded.started[d - 1], d);
    EXPECT_EQ(recorded.done[d - 1].depth, d);
    EXPECT_GT(recorded.done[d - 1].nodes, 0u);
    if (d > 1) {
      EXPECT_GE(recorded.done[d - 1].nodes, recorded.done[d - 2].nodes);
    }
  }
  EXPECT_EQ(recorded.done.back().nodes, static_cast<std::uint64_t>(threads[0].search.nodes));
  EXPECT_EQ(recorded.statuses, 1);
  ASSERT_FALSE(recorded.blocks.empty());
  for (const std::vector<report_line>& block : recorded.blocks) {
    ASSERT_EQ(block.size(), 3u);
    for (std::size_t j = 0; j < block.size(); ++j) {
      EXPECT_EQ(block[j].pv[0], block[j].move);
      for (std::size_t i = 0; i < j; ++i) EXPECT_NE(block[i].move, block[j].move);
      if (j > 0 && block[j].depth == block[j - 1].depth) {
        EXPECT_GE(block[j - 1].value, block[j].value);
      }
    }
  }
  // The last block shows the search's result: its three lines.
  std::set<int> shown;
  std::set<int> found;
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(recorded.blocks.back()[k].depth, 7);
    shown.insert(recorded.blocks.back()[k].move);
    found.insert(threads[0].lines[k].move);
  }
  EXPECT_EQ(shown, found);
}
