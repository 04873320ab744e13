// The Syzygy tables probed by several search threads at once: each thread
// counts its own hits, the total reaches the report, and the searches end
// with a legal move. Run under ThreadSanitizer too (make test-tsan).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/move_text.h"
#include "support/uci_search.h"

namespace {

const std::string syzygy_dir = VELMOR_SOURCE_DIR "/../shared/data/syzygy";

long long last_tbhits(const std::vector<std::string>& lines) {
  long long hits = -1;
  for (const std::string& line : lines) {
    const std::size_t at = line.find(" tbhits ");
    if (at != std::string::npos) hits = std::atoll(line.c_str() + at + 8);
  }
  return hits;
}

TEST(threads_tablebase, four_threads_probe_and_answer) {
  uci_process engine;
  ASSERT_TRUE(
      uci_start_ready(engine, {"setoption name Threads value 4", "setoption name SyzygyPath value " + syzygy_dir}));
  // A root the tables rank, and a five-man root whose captures lead into them.
  for (const char* fen : {"8/4Q3/8/8/8/3k4/K7/2r5 w - - 0 1", "3rk3/8/5n2/8/3Q4/8/8/6K1 w - - 0 1"}) {
    SCOPED_TRACE(fen);
    ASSERT_TRUE(uci_send(engine, std::string("position fen ") + fen));
    const uci_search_answer answer = uci_search(engine, "go movetime 500");
    static board_state board;
    fen_error error;
    ASSERT_TRUE(board_read_fen(board, fen, error));
    const int move = parse_move_text(answer.bestmove.c_str(), board);
    EXPECT_TRUE(move != 0 && is_legal_move(board, move)) << answer.bestmove;
    EXPECT_GT(last_tbhits(answer.lines), 0);
  }
  ASSERT_TRUE(uci_send(engine, "quit"));
  EXPECT_EQ(uci_wait_exit(engine), 0) << uci_read_stderr(engine);
}

}  // namespace
