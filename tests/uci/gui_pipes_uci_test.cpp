// The engine's pipes as real GUIs treat them: lines of any length, a line
// that arrives in pieces during a search, an output closed while the
// engine searches, and a standard error that nobody reads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "base/input_lines.h"
#include "support/uci_harness.h"
#include "support/uci_search.h"

namespace {

// The FEN the engine shows with "d".
std::string shown_fen(uci_process& engine) {
  std::vector<std::string> seen;
  if (!uci_send(engine, "d") || !uci_sync(engine, &seen)) return "";
  for (const std::string& line : seen)
    if (starts_with(line, "Fen: ")) return line.substr(5);
  return "";
}

std::string knight_dance(std::size_t bytes) {
  std::string moves;
  while (moves.size() < bytes) moves += " g1f3 g8f6 f3g1 f6g8";
  return moves;
}

}  // namespace

// Whole lines, however long: a move list of 70 KB or 2 MB is played to its
// last move, and a command hidden past byte 65535 of a line is part of
// that line, not a command of its own.
TEST(gui_pipes, long_lines_are_read_whole) {
  const std::string after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 ";
  for (const std::size_t bytes : {std::size_t{70000}, std::size_t{2} << 20}) {
    SCOPED_TRACE(bytes);
    uci_process engine;
    ASSERT_TRUE(uci_start_ready(engine));
    ASSERT_TRUE(uci_send(engine, "position startpos moves" + knight_dance(bytes) + " e2e4"));
    EXPECT_EQ(shown_fen(engine).rfind(after_e4, 0), 0u) << "the last move of the list was played";
  }

  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine));
  auto padded = [](std::string line, const std::string& tail) {
    line.resize(65535, ' ');
    return line + tail;
  };
  // Neither the search nor the quit hidden in the lines may run.
  ASSERT_TRUE(uci_send(engine, padded("setoption name Hash value 32", "go infinite")));
  ASSERT_TRUE(uci_send(engine, padded("setoption name BookFile value x", "quit")));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_sync(engine, &seen));
  EXPECT_EQ(count_prefix(seen, "info depth"), 0);
  EXPECT_EQ(count_prefix(seen, "bestmove"), 0);
  uci_search_answer answer = uci_search(engine, "go depth 2");
  EXPECT_EQ(start_position_moves().count(answer.bestmove), 1u);
  ASSERT_TRUE(uci_send(engine, "quit"));
  EXPECT_EQ(uci_wait_exit(engine), 0);
}

// A line longer than the engine keeps is dropped whole with one info
// string; no piece of it runs, and the session goes on.
TEST(gui_pipes, a_line_over_the_limit_is_refused_once) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine));
  std::string line = "position startpos moves e2e4";
  line.resize(input_line_limit + 1, ' ');
  ASSERT_TRUE(uci_send(engine, line + "isready"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_sync(engine, &seen));
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "info string a line longer than " + std::to_string(input_line_limit) + " bytes was ignored",
                      "readyok"}));
  EXPECT_EQ(shown_fen(engine).rfind("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w ", 0), 0u);
  ASSERT_TRUE(uci_send(engine, "quit"));
  EXPECT_EQ(uci_wait_exit(engine), 0);
}

// The start of a line during a timed search does not hold the search up:
// the bestmove comes on time, and the line, once complete, is answered.
TEST(gui_pipes, a_partial_line_does_not_delay_the_bestmove) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine));
  ASSERT_TRUE(uci_send(engine, "go movetime 300"));
  ASSERT_TRUE(uci_send_raw(engine, "isre"));
  std::vector<std::string> seen;
  // Far more than the 300 ms asked for, far less than a stalled poll would
  // wait: the rest of the line is sent only once the bestmove is in.
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, 2500));
  EXPECT_EQ(start_position_moves().count(bestmove_word(seen.back())), 1u);
  ASSERT_TRUE(uci_send(engine, "ady"));
  ASSERT_TRUE(uci_wait_for(engine, "readyok"));
  ASSERT_TRUE(uci_send(engine, "quit"));
  EXPECT_EQ(uci_wait_exit(engine), 0);
}

// When the GUI closes the engine's output during an endless search, with
// SIGPIPE ignored (the harness ignores it, and a child inherits that), no
// signal ends the engine: it must see the failed writes, or the closed
// pipe, and leave promptly with all its threads.
TEST(gui_pipes, a_closed_output_ends_the_engine_during_a_search) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {"setoption name Threads value 2"}));
  ASSERT_TRUE(uci_send(engine, "go infinite"));
  ASSERT_TRUE(uci_wait_for(engine, "info depth 5"));
  ::close(engine.output_fd);
  engine.output_fd = -1;
  EXPECT_EQ(uci_wait_exit(engine, 1000), 0) << "still running a second after its output closed";
}

// A standard error pipe that is never read: thousands of refused commands
// must not fill it and freeze the engine.
TEST(gui_pipes, refusals_never_block_on_an_unread_standard_error) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine));
  // The harness reads standard error along with the output; keep the pipe
  // open but unread from here on.
  const int unread_errors = engine.error_fd;
  engine.error_fd = -1;
  // In rounds, each answered before the next: an engine that blocks on
  // its standard error stops reading, and one long write would then wait
  // for ever.
  std::string round;
  for (int i = 0; i < 100; i++) round += "position fen 8/8/8/8/8/8/8/K6k x - - 0 1\n";
  int refused = 0;
  for (int r = 0; r < 40; r++) {
    ASSERT_TRUE(uci_send_raw(engine, round + "isready\n"));
    std::vector<std::string> seen;
    ASSERT_TRUE(uci_wait_for(engine, "readyok", &seen, 10000))
        << "isready not answered after " << refused << " refusals";
    refused += count_prefix(seen, "info string board_from_fen(): bad FEN");
  }
  EXPECT_EQ(refused, 4000);
  ASSERT_TRUE(uci_send(engine, "quit"));
  EXPECT_EQ(uci_wait_exit(engine, 5000), 0);
  ::close(unread_errors);
}
