// Whole games against the engine itself, one engine process per side, the
// clocks kept here as a tournament manager keeps them: the time used for a
// move runs from writing go to reading bestmove, pipes included.
//
// At bullet (1 s + 0.1 s, Move Overhead 50 ms) the default run plays the
// first 60 plies of a game; the whole game, and a game at 10 s + 0.1 s with
// the default overhead, are long and run under the label slow.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "support/uci_search.h"

namespace {

struct game_clock {
  double initial_ms;
  double increment_ms;
  int move_overhead_ms;  // -1: the option keeps its default
  int max_plies;
};

struct game_result {
  int plies = 0;
  double lowest_ms[2] = {0, 0};
  // moves made with a second or more on the clock, and those of them that
  // completed depth 2 or deeper
  int moves_with_a_second = 0;
  int deeper_with_a_second = 0;
};

// Plays from the start position until mate, stalemate or max_plies; a
// clock that runs out fails the test at that ply.
game_result play_game(const game_clock& clock) {
  game_result result;
  uci_process engines[2];
  for (uci_process& engine : engines) {
    std::vector<std::string> lines = {"setoption name Ponder value false", "ucinewgame"};
    if (clock.move_overhead_ms >= 0)
      lines.push_back("setoption name Move Overhead value " + std::to_string(clock.move_overhead_ms));
    EXPECT_TRUE(uci_start_ready(engine, lines));
  }
  double clock_ms[2] = {clock.initial_ms, clock.initial_ms};
  result.lowest_ms[0] = result.lowest_ms[1] = clock.initial_ms;
  std::string moves;
  for (int ply = 0; ply < clock.max_plies; ++ply) {
    const int side = ply % 2;
    uci_process& engine = engines[side];
    EXPECT_TRUE(uci_send(engine, "position startpos" + (moves.empty() ? "" : " moves" + moves)));
    EXPECT_TRUE(uci_sync(engine));
    char go[128];
    std::snprintf(go, sizeof go, "go wtime %.0f btime %.0f winc %.0f binc %.0f", clock_ms[0], clock_ms[1],
                  clock.increment_ms, clock.increment_ms);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(uci_send(engine, go));
    std::vector<std::string> seen;
    const bool answered = uci_wait_for(engine, "bestmove ", &seen, static_cast<int>(clock_ms[side]) + 5000);
    const double used = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    EXPECT_TRUE(answered) << "ply " << ply;
    if (!answered) break;
    if (clock_ms[side] >= 1000.0) {
      ++result.moves_with_a_second;
      if (count_prefix(seen, "info depth 2 seldepth") > 0) ++result.deeper_with_a_second;
    }
    clock_ms[side] -= used;
    EXPECT_GT(clock_ms[side], 0.0) << "lost on time at ply " << ply << ", side " << side << ", used " << used << " ms";
    if (clock_ms[side] <= 0.0) break;
    if (clock_ms[side] < result.lowest_ms[side]) result.lowest_ms[side] = clock_ms[side];
    clock_ms[side] += clock.increment_ms;
    const std::string move = bestmove_word(seen.back());
    if (move == "0000" || move == "a1a1" || move == "null") break;  // mate or stalemate
    moves += " " + move;
    result.plies = ply + 1;
  }
  for (uci_process& engine : engines) EXPECT_FALSE(sanitizer_reported(engine));
  std::printf("%d plies; lowest clock white %.0f ms, black %.0f ms\n", result.plies, result.lowest_ms[0],
              result.lowest_ms[1]);
  return result;
}

void expect_bullet_game(int max_plies) {
  const game_result result = play_game({1000.0, 100.0, 50, max_plies});
  EXPECT_GT(result.plies, 0);
  // Each side starts with its full second.
  EXPECT_GE(result.moves_with_a_second, 2);
  EXPECT_EQ(result.deeper_with_a_second, result.moves_with_a_second)
      << "a second on the clock must buy more than depth 1";
}

}  // namespace

// The sanitizer builds run several times slower and would measure
// themselves, not the time rules: the clocked games run in the release build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitizer_build = true;
#else
constexpr bool sanitizer_build = false;
#endif

TEST(go_game, bullet_game_opening_with_move_overhead_50_keeps_its_time) {
  if (sanitizer_build) GTEST_SKIP() << "clocked games run in the release build";
  expect_bullet_game(60);
}

TEST(go_slow, DISABLED_bullet_game_with_move_overhead_50_never_loses_on_time) { expect_bullet_game(600); }

TEST(go_slow, DISABLED_game_at_ten_seconds_plus_a_tenth_never_overruns) { play_game({10000.0, 100.0, -1, 240}); }
