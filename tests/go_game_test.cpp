// A whole game at 10 seconds plus 0.1 second per move, one engine process per
// side, the clocks kept here as a tournament manager keeps them. Long: it is
// disabled in the default run and runs under the label slow.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "support/uci_search.h"

namespace {

TEST(go_slow, DISABLED_game_at_ten_seconds_plus_a_tenth_never_overruns) {
  uci_process engines[2];
  for (uci_process& engine : engines)
    ASSERT_TRUE(uci_start_ready(engine, {"setoption name Ponder value false", "ucinewgame"}));
  double clock_ms[2] = {10000.0, 10000.0};
  const double increment_ms = 100.0;
  std::string moves;
  double lowest_ms[2] = {clock_ms[0], clock_ms[1]};
  int plies = 0;
  for (int ply = 0; ply < 240; ++ply) {
    int side = ply % 2;
    uci_process& engine = engines[side];
    ASSERT_TRUE(uci_send(engine, "position startpos" + (moves.empty() ? "" : " moves" + moves)));
    ASSERT_TRUE(uci_sync(engine));
    char go[128];
    std::snprintf(go, sizeof go, "go wtime %.0f btime %.0f winc %.0f binc %.0f", clock_ms[0], clock_ms[1],
                  increment_ms, increment_ms);
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(uci_send(engine, go));
    std::vector<std::string> seen;
    ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, static_cast<int>(clock_ms[side]) + 5000))
        << "ply " << ply << " side " << side;
    double used = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    clock_ms[side] -= used;
    ASSERT_GT(clock_ms[side], 0.0) << "ply " << ply << " side " << side << " used " << used << " ms";
    if (clock_ms[side] < lowest_ms[side]) lowest_ms[side] = clock_ms[side];
    clock_ms[side] += increment_ms;
    std::string move = bestmove_word(seen.back());
    if (move == "0000" || move == "a1a1" || move == "null") break;  // mate or stalemate
    moves += " " + move;
    plies = ply + 1;
  }
  std::printf("%d plies; lowest clock white %.0f ms, black %.0f ms\n", plies, lowest_ms[0], lowest_ms[1]);
  for (uci_process& engine : engines) EXPECT_FALSE(sanitizer_reported(engine));
}

}  // namespace
