// Searches with several threads through the engine's pipes: every count
// searches and reports, the totals cover all threads, the pool can change.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/uci_search.h"

namespace {

constexpr int wait_ms = 30000;

std::string threads_option(int count) { return "setoption name Number of Threads value " + std::to_string(count); }

// Runs one search and returns every line up to its bestmove.
std::vector<std::string> search(uci_process& engine, const std::string& position, const std::string& go) {
  std::vector<std::string> seen;
  EXPECT_TRUE(uci_send(engine, position));
  EXPECT_TRUE(uci_send(engine, go));
  EXPECT_TRUE(uci_wait_for(engine, "bestmove ", &seen, wait_ms)) << go;
  return seen;
}

// The final statistics line: the last "info time" line before bestmove.
long long final_nodes(const std::vector<std::string>& seen) {
  long long nodes = -1;
  for (const std::string& line : seen)
    if (line.rfind("info time ", 0) == 0) nodes = info_nodes(line);
  return nodes;
}

// The figure after a field's name in an info line ("... nps N ..."), or -1.
long long info_field(const std::string& line, const std::string& name) {
  const std::string key = " " + name + " ";
  const std::size_t at = line.find(key);
  return at == std::string::npos ? -1 : std::atoll(line.c_str() + at + key.size());
}

class threads_uci_count : public ::testing::TestWithParam<int> {};

TEST_P(threads_uci_count, searches_and_reports) {
  int count = GetParam();
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {threads_option(count)}));
  std::vector<std::string> seen = search(engine, "position startpos", "go depth 7");
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(start_position_moves().count(bestmove_word(seen.back())), 1u) << seen.back();
  EXPECT_GT(count_prefix(seen, "info depth 7 seldepth "), 0);
  EXPECT_GT(final_nodes(seen), 0);
  // a timed search and a stopped one end as well with this count
  seen = search(engine, "position startpos moves d2d4 d7d5", "go movetime 300");
  EXPECT_NE(bestmove_word(seen.back()), "");
  ASSERT_TRUE(uci_send(engine, "go infinite"));
  ASSERT_TRUE(uci_wait_for(engine, "info depth 3", &seen, wait_ms));
  ASSERT_TRUE(uci_send(engine, "stop"));
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, wait_ms));
  ASSERT_TRUE(uci_sync(engine, &seen));
  EXPECT_FALSE(sanitizer_reported(engine));
}

INSTANTIATE_TEST_SUITE_P(counts, threads_uci_count, ::testing::Values(1, 2, 4, 16));

// With several threads every nodes field (principal variations, depth
// summaries, status lines) is the sum over all threads, read later than the
// line before it: the figures never fall from one line to the next, and
// each speed is those nodes over the search's time.
TEST(threads_uci, every_nodes_field_counts_every_thread) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {threads_option(4)}));
  for (const char* position : {"position startpos", "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"}) {
    std::vector<std::string> seen = search(engine, position, "go movetime 1200");
    long long previous = 0;
    int pv_lines = 0;
    for (const std::string& line : seen) {
      const long long nodes = info_nodes(line);
      if (nodes < 0) continue;
      EXPECT_GE(nodes, previous) << position << "\n" << line;
      previous = nodes;
      if (line.rfind("info multipv ", 0) == 0) ++pv_lines;
      const long long time = info_field(line, "time");
      const long long nps = info_field(line, "nps");
      // Rounded times, and other threads counting on between the two reads
      // of the total: within a percent.
      if (nps >= 0 && time >= 100) {
        const double implied = static_cast<double>(nps) * static_cast<double>(time) / 1000;
        EXPECT_NEAR(implied, static_cast<double>(nodes), 0.01 * static_cast<double>(nodes)) << line;
      }
    }
    EXPECT_GT(pv_lines, 0) << position;
    EXPECT_GT(final_nodes(seen), 0) << position;
  }
}

TEST(threads_uci, pool_changes_from_four_to_two_and_back) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {threads_option(4)}));
  for (int count : {4, 2, 4, 2, 99, 0, 1, 3}) {
    ASSERT_TRUE(uci_send(engine, threads_option(count)));
    std::vector<std::string> seen = search(engine, "position startpos moves e2e4", "go depth 5");
    ASSERT_FALSE(seen.empty()) << count;
    EXPECT_NE(bestmove_word(seen.back()), "") << count;
  }
  // an unchanged count is no rebuild, and leaves a working pool
  ASSERT_TRUE(uci_send(engine, threads_option(3)));
  std::vector<std::string> seen = search(engine, "position startpos", "go depth 4");
  EXPECT_EQ(start_position_moves().count(bestmove_word(seen.back())), 1u);
  ASSERT_TRUE(uci_send(engine, "quit"));
  EXPECT_EQ(uci_wait_exit(engine, wait_ms), 0);
  EXPECT_FALSE(sanitizer_reported(engine));
}

// Threads of a running process, from its task directory.
[[maybe_unused]] int task_count(pid_t pid) {
  DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (dir == nullptr) return -1;
  int count = 0;
  while (dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') ++count;
  closedir(dir);
  return count;
}

// Under an address-space limit most worker stacks cannot be mapped: the
// engine must search with the workers that did start, and never wait for
// one that does not exist.
TEST(threads_uci, workers_that_cannot_start_are_not_waited_for) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limit leaves";
#else
  uci_process engine;
  ASSERT_TRUE(uci_start(engine, {"-c", std::string("ulimit -v 80000 && exec '") + VELMOR_BINARY + "'"}, "", "/bin/sh"));
  ASSERT_TRUE(uci_send(engine, "setoption name OwnBook value false"));
  ASSERT_TRUE(uci_send(engine, "setoption name Hash value 16"));
  ASSERT_TRUE(uci_send(engine, threads_option(16)));
  // the pool is built at the first isready
  ASSERT_TRUE(uci_send(engine, "isready"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_wait_for(engine, "info string Threads 16 is more than the system gives, using ", &seen, wait_ms));
  const int using_count = std::atoi(seen.back().c_str() + seen.back().rfind(' '));
  ASSERT_TRUE(uci_wait_for(engine, "readyok", &seen, wait_ms));
  // the workers, the command thread and the input reader
  int threads = task_count(engine.pid);
  ASSERT_GE(using_count, 1);
  ASSERT_LT(using_count, 16);
  EXPECT_EQ(threads, using_count + 2);
  seen = search(engine, "position startpos", "go depth 6");
  EXPECT_EQ(start_position_moves().count(bestmove_word(seen.back())), 1u);
  ASSERT_TRUE(uci_send(engine, "go infinite"));
  ASSERT_TRUE(uci_wait_for(engine, "info depth 3", &seen, wait_ms));
  ASSERT_TRUE(uci_send(engine, "stop"));
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen, wait_ms));
  // a rebuild from the short pool
  ASSERT_TRUE(uci_send(engine, threads_option(3)));
  seen = search(engine, "position startpos moves e2e4", "go depth 5");
  EXPECT_NE(bestmove_word(seen.back()), "");
  ASSERT_TRUE(uci_send(engine, "quit"));
  EXPECT_EQ(uci_wait_exit(engine, wait_ms), 0);
#endif
}

}  // namespace
