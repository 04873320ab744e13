// The worker pool inside the test process: every worker searches at each go
// and hands back its results, the pool is rebuilt to a new size, and the
// counts the engine reports are the sums over the threads that searched.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__linux__)
#include <sys/resource.h>
#endif

#include "base/platform.h"
#include "board/movegen.h"
#include "control/search_state.h"
#include "control/workers.h"
#include "protocol/command_loop.h"
#include "protocol/engine_settings.h"
#include "protocol/go.h"
#include "protocol/options.h"
#include "protocol/position_command.h"
#include "protocol/uci_poll.h"
#include "search/hash_table.h"
#include "support/engine_io.h"
#include "support/engine_reset.h"

namespace {

void run(const char* command) {
  char line[256];
  std::snprintf(line, sizeof line, "%s", command);
  quiet_output quiet;
  command_execute(line);
}

bool is_root_move(int move) {
  const move_list& list = search_limits.root_moves;
  for (int i = 0; i < list.count; ++i)
    if (list.moves[i] == move) return true;
  return false;
}

// After a go: each of the count threads searched and holds a legal root
// move, the others stayed idle, and the total is their sum.
void expect_every_thread_searched(int count) {
  ASSERT_EQ(thread_count, count);
  std::uint64_t sum = 0;
  for (int t = 0; t < max_threads; ++t) {
    std::uint64_t nodes = threads[t].search.nodes;
    if (t < count) {
      EXPECT_GT(nodes, 0u) << "thread " << t;
      EXPECT_TRUE(is_root_move(threads[t].lines[0].move)) << "thread " << t;
      EXPECT_GE(threads[t].lines[0].depth, 1) << "thread " << t;
      if (t > 0) {
        EXPECT_EQ(threads[t].done.load(), 1) << "thread " << t;
      }
    } else {
      EXPECT_EQ(nodes, 0u) << "thread " << t;
    }
    sum += nodes;
  }
  EXPECT_EQ(nodes_total(), sum);
  EXPECT_FALSE(session.searching);
  // A lone thread prefetches the table as it would have without workers,
  // whatever number of threads searched before it.
  if (count == 1) {
    EXPECT_FALSE(hash_table.prefetch_for_write);
  }
}

TEST(threads_pool, workers_search_and_the_pool_is_rebuilt) {
  command_pipe input;
  engine_reset({{"Number of Threads", "4"}});
  // The command loop's poll, as the engine installs it at start-up.
  uci_poll_install(command_step);
  run("isready");
  ASSERT_TRUE(init_done);
  run("position startpos moves e2e4 e7e5 g1f3");
  run("go depth 6");
  expect_every_thread_searched(4);

  // 4 -> 2 -> 4, and a search after each change; the new workers get their
  // wake-up even when it comes before they reached their first wait
  for (int count : {2, 4, 1, 3}) {
    run(("setoption name Number of Threads value " + std::to_string(count)).c_str());
    run("go depth 5");
    expect_every_thread_searched(count);
  }
  // out of range values are brought into 1..16
  run("setoption name Number of Threads value 40");
  EXPECT_EQ(thread_count, max_threads);
  run("go depth 4");
  expect_every_thread_searched(max_threads);
  run("setoption name Number of Threads value 0");
  EXPECT_EQ(thread_count, 1);
  run("go depth 4");
  expect_every_thread_searched(1);

  // a stopped infinite search stops every worker as well
  thread_pool_resize(3);
  ASSERT_EQ(thread_count, 3);
  // read by the search's first poll, acted on once depth 1 is complete
  ASSERT_TRUE(input.send("isready\nstop\n"));
  run("go infinite");
  EXPECT_FALSE(session.bestmove_pending);
  EXPECT_FALSE(session.hold_bestmove);
  expect_every_thread_searched(3);
}

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Bytes of address space the process holds now.
std::size_t address_space_bytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  unsigned long kilobytes = 0;
  while (status != nullptr && std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmSize: %lu kB", &kilobytes) == 1) break;
  if (status != nullptr) std::fclose(status);
  return std::size_t{kilobytes} << 10;
}

// Under an address-space limit that leaves room bytes: the pool shrinks to
// the threads that have both their tables and a stack, the others' tables
// are released, and a search runs on them. Stacks used to be taken before
// the tables, and a table that no longer fitted ended the process.
void pool_under_a_limit(std::size_t room, int fewest_threads, int most_threads) {
  command_pipe input;
  engine_reset();
  uci_poll_install(command_step);
  run("isready");
  // one thread's tables, as a session starts
  thread_tables_allocate(1);
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = address_space_bytes() + room;
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
  run("setoption name Threads value 16");
  bool sound = thread_count >= fewest_threads && thread_count <= most_threads;
  for (int t = 0; t < max_threads; ++t)
    sound = sound && (threads[t].search.eval.pawns != nullptr) == (t < thread_count) &&
            (threads[t].search.eval.material != nullptr) == (t < thread_count) &&
            (threads[t].search.eval.scores != nullptr) == (t < thread_count);
  if (!sound) std::_Exit(2);
  run("position startpos");
  run("go depth 5");
  expect_every_thread_searched(thread_count);
  std::_Exit(testing::Test::HasFailure() ? 4 : 0);
}

TEST(threads_pool, under_an_address_space_limit_the_pool_keeps_the_threads_with_tables_and_stacks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::size_t megabyte = std::size_t{1} << 20;
  // a stack and a little: one worker's stack fits, its tables then would not
  EXPECT_EXIT(pool_under_a_limit(search_stack_bytes + megabyte / 8, 1, 1), testing::ExitedWithCode(0), "");
  // every table (under 10 MB for all sixteen threads) and then two stacks
  EXPECT_EXIT(pool_under_a_limit(2 * search_stack_bytes + 12 * megabyte, 2, 3), testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
