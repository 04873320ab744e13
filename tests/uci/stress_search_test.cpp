// Searches driven hard through the pipes: many go/stop, go ponder/ponderhit
// and go infinite/stop cycles with short random pauses, with one, four and
// sixteen threads; commands arriving while a search runs; odd go arguments;
// extreme positions. Every go must give exactly one bestmove, and the
// engine must answer isready afterwards -- never a signal or a hang.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/uci_harness.h"
#include "support/uci_search.h"

namespace {

void pause_us(int microseconds) {
  if (microseconds > 0) std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

// Hash kept small so that many engines can run side by side; the book is
// off so that every go searches.
::testing::AssertionResult start_engine(uci_process& engine, int threads) {
  if (!uci_start(engine)) return ::testing::AssertionFailure() << "engine did not start";
  uci_send(engine, "setoption name Hash value 16");
  uci_send(engine, "setoption name OwnBook value false");
  uci_send(engine, "setoption name Number of Threads value " + std::to_string(threads));
  uci_send(engine, "isready");
  if (!uci_wait_for(engine, "readyok"))
    return ::testing::AssertionFailure() << "no readyok after set-up: " << uci_read_stderr(engine);
  return ::testing::AssertionSuccess();
}

// Waits for the bestmove that ends the current go, then sends isready and
// reads up to its readyok: no further bestmove may come on the way. A hang
// shows as the harness's timeout.
::testing::AssertionResult one_bestmove(uci_process& engine, std::string* best = nullptr) {
  std::vector<std::string> lines;
  if (!uci_wait_for(engine, "bestmove", &lines))
    return ::testing::AssertionFailure() << "no bestmove; exit status " << uci_wait_exit(engine, 2000)
                                         << ", stderr: " << uci_read_stderr(engine);
  if (best != nullptr) *best = lines.back().substr(9);
  lines.clear();
  if (!uci_send(engine, "isready") || !uci_wait_for(engine, "readyok", &lines))
    return ::testing::AssertionFailure() << "no readyok; exit status " << uci_wait_exit(engine, 2000)
                                         << ", stderr: " << uci_read_stderr(engine);
  if (count_prefix(lines, "bestmove") != 0)
    return ::testing::AssertionFailure() << "a second bestmove: " << lines.front();
  return ::testing::AssertionSuccess();
}

void expect_clean_quit(uci_process& engine) {
  uci_send(engine, "quit");
  EXPECT_EQ(uci_wait_exit(engine), 0);
  EXPECT_EQ(uci_read_stderr(engine), "");
}

// The sanitizer build runs several times slower; it gets half the rounds.
#if defined(__SANITIZE_ADDRESS__)
constexpr int stress_rounds = 60;
#else
constexpr int stress_rounds = 120;
#endif

const char* const cycle_positions[] = {
    "position startpos",
    "position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6",
    "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "position fen 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1",
};

// One cycle of each kind, the pauses drawn from the generator: how long the
// search runs before the next command, from none at all (the command then
// arrives before the search has armed its abort) to a few milliseconds.
void run_cycles(int threads, int rounds) {
  uci_process engine;
  ASSERT_TRUE(start_engine(engine, threads));
  std::mt19937 random(20261222u + static_cast<unsigned>(threads));
  std::uniform_int_distribution<int> pause(0, 3000);
  for (int round = 0; round < rounds; round++) {
    const int kind = round % 4;
    SCOPED_TRACE("round " + std::to_string(round) + ", kind " + std::to_string(kind));
    ASSERT_TRUE(uci_send(engine, cycle_positions[random() % std::size(cycle_positions)]));
    switch (kind) {
      case 0:  // infinite analysis, stopped
        uci_send(engine, "go infinite");
        pause_us(pause(random));
        uci_send(engine, "stop");
        break;
      case 1:  // pondering, the opponent plays the expected move, then stop
        uci_send(engine, "go ponder wtime 60000 btime 60000");
        pause_us(pause(random));
        uci_send(engine, "ponderhit");
        pause_us(pause(random));
        uci_send(engine, "stop");
        break;
      case 2:  // pondering on a clock that has run out: ponderhit ends it
        uci_send(engine, "go ponder wtime 10 btime 10");
        pause_us(pause(random));
        uci_send(engine, "ponderhit");
        break;
      default:  // a timed move, interrupted; or a ponder search stopped
        uci_send(engine, random() % 2 ? "go wtime 30000 btime 30000 winc 100 binc 100" : "go ponder");
        pause_us(pause(random));
        uci_send(engine, "stop");
        break;
    }
    ASSERT_TRUE(one_bestmove(engine));
  }
  expect_clean_quit(engine);
}

}  // namespace

class stress_cycles : public ::testing::TestWithParam<int> {};

TEST_P(stress_cycles, go_stop_ponderhit_infinite_with_random_pauses) { run_cycles(GetParam(), stress_rounds); }

INSTANTIATE_TEST_SUITE_P(threads, stress_cycles, ::testing::Values(1, 4, 16));

// While a search runs, isready and uci are answered at once and the search
// goes on; position, setoption, go and ucinewgame are dropped. The one
// bestmove that follows stop is a move of the position the search started on.
TEST(stress_search, commands_during_a_running_search) {
  uci_process engine;
  ASSERT_TRUE(start_engine(engine, 4));
  std::vector<std::string> idle_listing;
  ASSERT_TRUE(uci_send(engine, "uci"));
  ASSERT_TRUE(uci_wait_for(engine, "uciok", &idle_listing));

  // White's only moves here are king moves from h1 to g1, g2 or h2.
  ASSERT_TRUE(uci_send(engine, "position fen 4k3/pppppppp/8/8/8/8/8/7K w - - 0 1"));
  ASSERT_TRUE(uci_send(engine, "go infinite"));
  for (int i = 0; i < 40; i++) {
    SCOPED_TRACE("query " + std::to_string(i));
    std::vector<std::string> lines;
    ASSERT_TRUE(uci_send(engine, "isready"));
    ASSERT_TRUE(uci_wait_for(engine, "readyok", &lines));
    EXPECT_EQ(count_prefix(lines, "bestmove"), 0);
    if (i % 8 == 0) {
      std::vector<std::string> listing;
      ASSERT_TRUE(uci_send(engine, "uci"));
      ASSERT_TRUE(uci_wait_for(engine, "uciok", &listing));
      EXPECT_EQ(count_prefix(listing, "option name "), count_prefix(idle_listing, "option name "));
      EXPECT_EQ(count_prefix(listing, "bestmove"), 0);
    }
    for (const char* dropped : {"position startpos moves e2e4", "setoption name Hash value 1024", "go depth 1",
                                "ucinewgame", "setoption name Number of Threads value 16"})
      ASSERT_TRUE(uci_send(engine, dropped));
  }
  ASSERT_TRUE(uci_send(engine, "stop"));
  std::string best;
  ASSERT_TRUE(one_bestmove(engine, &best));
  best = best.substr(0, 4);
  EXPECT_TRUE(best == "h1g1" || best == "h1g2" || best == "h1h2") << best;

  // The engine is still whole: a fresh search of its own position.
  ASSERT_TRUE(uci_send(engine, "go depth 3"));
  ASSERT_TRUE(one_bestmove(engine, &best));
  EXPECT_EQ(best.substr(0, 2), "h1");
  expect_clean_quit(engine);
}

// Go arguments out of every range: each such search ends -- by itself or on
// stop -- with one bestmove.
TEST(stress_search, go_with_odd_arguments) {
  struct go_case {
    const char* line;
    bool needs_stop;  // no limit that ends the search by itself
  };
  const go_case cases[] = {
      {"go depth 0", false},
      {"go depth -7", true},
      {"go depth 99999", true},
      {"go depth 2147483648", true},
      {"go mate 0", false},
      {"go mate -1 depth 2", false},
      {"go movetime 0", false},
      {"go movetime -50", true},
      {"go movetime 1abc", false},  // the number the text begins with
      {"go wtime 0 btime 0", false},
      {"go wtime -1000 btime -1000", true},
      {"go wtime 99999999999999999999 btime 1 movestogo 0", true},
      {"go wtime 1000 movestogo -3 winc -100", false},
      {"go wtime 1000 movestogo 2147483647", false},
      {"go nodes 1", true},
      {"go nodes 99999999999999999999999", true},
      {"go searchmoves e2e4 d2d4 depth 2", false},
      {"go infinite depth 1", true},
      {"go ponder movetime 1", true},
      {"go  depth   2  ", false},
      {"go depth 2 depth 1 depth 3", false},
      {"go banana split depth 1", false},
  };
  uci_process engine;
  ASSERT_TRUE(start_engine(engine, 2));
  for (const go_case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(uci_send(engine, "position startpos"));
    ASSERT_TRUE(uci_send(engine, c.line));
    if (c.needs_stop) {
      pause_us(20000);
      ASSERT_TRUE(uci_send(engine, "stop"));
    }
    ASSERT_TRUE(one_bestmove(engine));
  }
  expect_clean_quit(engine);
}

// A keyword that takes an argument, given last, is dropped with a message;
// the infinite search then runs until stop.
TEST(stress_search, go_keyword_without_argument_is_dropped) {
  for (const char* keyword : {"depth", "mate", "movetime", "movestogo", "nodes", "wtime", "btime", "winc", "binc"}) {
    SCOPED_TRACE(keyword);
    int status = -1;
    std::string errors;
    std::vector<std::string> lines =
        uci_run_script(std::string("isready\ngo infinite ") + keyword + "\nisready\nstop\n", &status, &errors);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(count_prefix(lines, "info string parse_go(): missing argument"), 1);
    EXPECT_EQ(count_prefix(lines, "readyok"), 2);
    EXPECT_EQ(count_prefix(lines, "bestmove"), 1);
  }
}

// Roots without a legal move, or with a single one, in every kind of search.
TEST(stress_search, roots_with_no_or_one_legal_move) {
  const char* const positions[] = {
      "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",  // black is mated
      "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",  // black is stalemated
      "position fen 7k/8/6K1/8/8/8/8/6R1 b - - 0 1",  // only Kh8-h7
  };
  uci_process engine;
  ASSERT_TRUE(start_engine(engine, 4));
  for (const char* position : positions) {
    SCOPED_TRACE(position);
    ASSERT_TRUE(uci_send(engine, position));
    ASSERT_TRUE(uci_send(engine, "go depth 5"));
    ASSERT_TRUE(one_bestmove(engine));
    ASSERT_TRUE(uci_send(engine, "go infinite"));
    pause_us(5000);
    ASSERT_TRUE(uci_send(engine, "stop"));
    ASSERT_TRUE(one_bestmove(engine));
    ASSERT_TRUE(uci_send(engine, "go ponder wtime 100 btime 100"));
    pause_us(5000);
    ASSERT_TRUE(uci_send(engine, "ponderhit"));
    pause_us(5000);
    ASSERT_TRUE(uci_send(engine, "stop"));
    ASSERT_TRUE(one_bestmove(engine));
  }
  expect_clean_quit(engine);
}

// A game thousands of moves long (knights walking out and back), then a
// deep search on top of it; and the same once a pawn move has reset the
// half-move clock, so that the search is a real one.
TEST(stress_search, thousands_of_moves_then_a_deep_search) {
  std::string dance;
  for (int i = 0; i < 1600; i++) dance += " g1f3 g8f6 f3g1 f6g8";
  uci_process engine;
  ASSERT_TRUE(start_engine(engine, 4));
  ASSERT_TRUE(uci_send(engine, "position startpos moves" + dance));
  ASSERT_TRUE(uci_send(engine, "go depth 30 movetime 1500"));
  ASSERT_TRUE(one_bestmove(engine));

  ASSERT_TRUE(uci_send(engine, "position startpos moves" + dance + " e2e4 e7e5"));
  ASSERT_TRUE(uci_send(engine, "go infinite"));
  pause_us(1500000);
  ASSERT_TRUE(uci_send(engine, "stop"));
  ASSERT_TRUE(one_bestmove(engine));

  // The long game played further by searches of its own.
  ASSERT_TRUE(uci_send(engine, "position startpos moves" + dance + " e2e4 e7e5"));
  ASSERT_TRUE(uci_send(engine, "go depth 6"));
  ASSERT_TRUE(one_bestmove(engine));
  expect_clean_quit(engine);
}

// Half-move clocks far beyond the fifty-move rule, and beyond any int.
TEST(stress_search, fen_with_huge_half_move_clock) {
  const char* const fens[] = {
      "position fen 4k3/8/8/8/8/8/4P3/4K2R w K - 100000 1",
      "position fen 4k3/8/8/8/8/8/4P3/4K2R w K - 4096 1 moves e1g1 e8d8",
      "position fen 4k3/8/8/8/8/8/4P3/4K2R b K - 99999999999999999999 1",
      "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 100000 100000",
  };
  uci_process engine;
  ASSERT_TRUE(start_engine(engine, 2));
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    ASSERT_TRUE(uci_send(engine, fen));
    ASSERT_TRUE(uci_send(engine, "go depth 6"));
    ASSERT_TRUE(one_bestmove(engine));
    ASSERT_TRUE(uci_send(engine, "go infinite"));
    pause_us(100000);
    ASSERT_TRUE(uci_send(engine, "stop"));
    ASSERT_TRUE(one_bestmove(engine));
  }
  expect_clean_quit(engine);
}

// Rebuilding the thread pool between searches, up and down, with values the
// option does not announce.
TEST(stress_search, thread_count_changes_between_searches) {
  uci_process engine;
  ASSERT_TRUE(start_engine(engine, 1));
  for (const char* threads : {"16", "1", "4", "0", "-3", "17", "1000", "abc", "16", "2", "16"}) {
    SCOPED_TRACE(threads);
    ASSERT_TRUE(uci_send(engine, std::string("setoption name Number of Threads value ") + threads));
    ASSERT_TRUE(uci_send(engine, "position startpos moves e2e4"));
    ASSERT_TRUE(uci_send(engine, "go depth 4"));
    ASSERT_TRUE(one_bestmove(engine));
    ASSERT_TRUE(uci_send(engine, "go infinite"));
    pause_us(2000);
    ASSERT_TRUE(uci_send(engine, "stop"));
    ASSERT_TRUE(one_bestmove(engine));
  }
  expect_clean_quit(engine);
}

// Quit and end of input during searches end the process with status 0 and
// no bestmove, whatever the thread count.
TEST(stress_search, quit_or_end_of_input_during_a_search) {
  for (int threads : {1, 16}) {
    for (bool quit : {true, false}) {
      SCOPED_TRACE(std::to_string(threads) + (quit ? " threads, quit" : " threads, end of input"));
      uci_process engine;
      ASSERT_TRUE(start_engine(engine, threads));
      ASSERT_TRUE(uci_send(engine, "go infinite"));
      pause_us(20000);
      if (quit) {
        ASSERT_TRUE(uci_send(engine, "quit"));
      }
      uci_close_input(engine);
      std::vector<std::string> lines = uci_read_all(engine);
      EXPECT_EQ(uci_wait_exit(engine), 0);
      EXPECT_EQ(count_prefix(lines, "bestmove"), 0);
      EXPECT_EQ(uci_read_stderr(engine), "");
    }
  }
}

// Hundreds of searches sent in one burst, with no waiting for any answer:
// stop and ponderhit then often arrive before the search has even armed its
// abort, or when nothing runs at all. Every search here ends only on stop,
// so each go gives exactly one bestmove, and each isready one readyok.
TEST(stress_search, burst_of_searches_without_waiting) {
  struct piece {
    const char* text;
    int gos;
    int isreadys;
  };
  const piece pieces[] = {
      {"go infinite\nstop\n", 1, 0},
      {"go ponder\nponderhit\nstop\n", 1, 0},
      {"stop\nponderhit\n", 0, 0},
      {"go ponder\nstop\n", 1, 0},
      {"go infinite\nisready\nponderhit\nstop\n", 1, 1},
      {"go ponder wtime 1 btime 1\nstop\nponderhit\n", 1, 0},
  };
  for (int threads : {1, 16}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    uci_process engine;
    ASSERT_TRUE(start_engine(engine, threads));
    std::string burst;
    int gos = 0, isreadys = 1;
    for (int i = 0; i < stress_rounds; i++) {
      const piece& p = pieces[i % std::size(pieces)];
      burst += p.text;
      gos += p.gos;
      isreadys += p.isreadys;
    }
    ASSERT_TRUE(uci_send_raw(engine, burst + "isready\n"));
    std::vector<std::string> lines;
    for (int i = 0; i < isreadys; i++) ASSERT_TRUE(uci_wait_for(engine, "readyok", &lines)) << uci_read_stderr(engine);
    EXPECT_EQ(count_prefix(lines, "bestmove "), gos);
    expect_clean_quit(engine);
  }
}
