// Cost of one static evaluation: a fixed list of positions plus positions
// from seeded random games, evaluated in turn with one set of tables.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "board/board.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "eval/thread_tables.h"

namespace {

// Times evaluate() over one shared set of positions, once with a full window and once with a null
// window. The set is built on the first call to positions(), which each benchmark makes before its
// timed loop, so parsing and move generation stay out of the measurement. Both loops then cycle
// through the same boards in the same order with the same tables, which keeps their times
// comparable.
const char* const fixed_positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r1bq1rk1/pp3ppp/2n1pn2/P2p4/1bPP4/2N1PN2/1P3PPP/R1BQKB1R w KQ - 0 1",
    "2rq1rk1/2p1bppp/4pn2/P2n2N1/3P4/2NB4/1P1Q1PPP/2R2RK1 w - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2kr3r/pp1q1ppp/2n1bn2/2bpp3/4P3/2NP1N2/PPPBBPPP/R2Q1RK1 b - - 5 9",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "4k3/8/8/8/4p3/2B5/8/K7 w - - 0 1",
    "8/8/5k2/1P6/8/8/8/K7 b - - 0 1",
    "2rq1rk1/pp3ppp/2n1p3/P2n4/3P4/2NB1N2/1P1Q1PPP/2R2RK1 b - - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
};

struct position_set {
  std::vector<std::unique_ptr<board_state>> boards;
  eval_tables tables;
};

position_set& positions() {
  static position_set set = [] {
    eval_apply_weights(eval_weights_record{});
    position_set s;
    eval_tables_allocate(s.tables);
    for (const char* fen : fixed_positions) {
      s.boards.push_back(std::make_unique<board_state>());
      board_from_fen(*s.boards.back(), fen);
    }
    // The fixed seed, with a plain modulo below instead of a library distribution whose results
    // vary between implementations, keeps the random picks repeatable between runs.
    std::mt19937 random(20261222u);
    auto board = std::make_unique<board_state>();
    for (int game = 0; game < 20; ++game) {
      board_from_fen(*board, start_fen);
      for (int ply = 0; ply < 80; ++ply) {
        move_list list;
        list_legal(*board, list);
        if (list.count == 0) break;
        undo_record undo;
        make_move(*board, list.moves[random() % static_cast<unsigned>(list.count)], undo);
        // Samples after plies 3, 7, ... 79, so a full game adds 20 boards and the set holds at
        // most 12 + 20 * 20 = 412. The copy is needed because the game goes on changing *board.
        if (ply % 4 == 3) s.boards.push_back(std::make_unique<board_state>(*board));
      }
    }
    return s;
  }();
  return set;
}

// Full window: every term is computed.
void evaluate_full_window(benchmark::State& state) {
  auto& boards = positions().boards;
  const eval_tables& tables = positions().tables;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(evaluate(*boards[i], -30000, 30000, tables));
    // Wraps by comparison, sparing the timed loop a division.
    if (++i == boards.size()) i = 0;
  }
  state.counters["positions"] = static_cast<double>(boards.size());
}

// A null window at 0, as the search mostly asks: the lazy exits may apply.
void evaluate_null_window(benchmark::State& state) {
  auto& boards = positions().boards;
  const eval_tables& tables = positions().tables;
  std::size_t i = 0;
  for (auto _ : state) {
    // No integer lies between -1 and 0, so the window only asks whether the score reaches 0.
    benchmark::DoNotOptimize(evaluate(*boards[i], -1, 0, tables));
    if (++i == boards.size()) i = 0;
  }
}

}  // namespace

BENCHMARK(evaluate_full_window);
BENCHMARK(evaluate_null_window);
BENCHMARK_MAIN();
