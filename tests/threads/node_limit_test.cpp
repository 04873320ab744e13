// go nodes with several threads: the nodes of all threads together end the
// search, each thread overshooting by at most its check interval, and the
// workers stop by themselves once the total is reached.
#include <gtest/gtest.h>

#include <string>

#include "control/time_manager.h"
#include "support/uci_search.h"

TEST(threads_node_limit, all_threads_together_stop_at_the_limit) {
  struct nodes_case {
    int threads;
    long long limit;
  };
  const nodes_case cases[] = {{2, 1}, {4, 5000}, {4, 60000}, {4, 400000}, {8, 200000}};
  for (const nodes_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.limit) + " nodes");
    uci_process engine;
    ASSERT_TRUE(
        uci_start_ready(engine, {"setoption name Threads value " + std::to_string(c.threads),
                                 "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"}));
    // Twice: the second search starts from the table the first one filled.
    for (int run = 0; run < 2; ++run) {
      uci_search_answer answer = uci_search(engine, "go nodes " + std::to_string(c.limit));
      EXPECT_FALSE(answer.bestmove.empty());
      EXPECT_NE(answer.bestmove, "0000");
      EXPECT_GE(answer.nodes, c.limit);
      EXPECT_LE(answer.nodes, c.limit + static_cast<long long>(c.threads) * node_limit_poll_nodes);
    }
    ASSERT_TRUE(uci_sync(engine));
    ASSERT_TRUE(uci_send(engine, "quit"));
    EXPECT_EQ(uci_wait_exit(engine), 0);
    EXPECT_FALSE(sanitizer_reported(engine));
  }
}
