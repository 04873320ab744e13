// The engine driven through its pipes, as a GUI drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <csignal>

#include "support/uci_harness.h"

namespace {

// Matches whole lines, so a changed default or range in an option line makes it fail.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  // A line shorter than the prefix compares unequal and adds 0.
  for (const std::string& line : lines) n += line.compare(0, prefix.size(), prefix) == 0;
  return n;
}

}  // namespace

TEST(protocol_uci, handshake_lists_banner_notice_options_and_answers) {
  int status = -1;
  std::string errors;
  std::vector<std::string> lines = uci_run_script("uci\nisready\nquit\n", &status, &errors);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("Velmor 3.0", 0), 0u);
  EXPECT_NE(lines[0].find("UCI"), std::string::npos);
  EXPECT_EQ(lines[2], "EgbbProbe not Loaded!");
  EXPECT_EQ(lines[3], "id name Velmor 3.0");
  EXPECT_EQ(lines[4].rfind("id author ", 0), 0u);
  // An exact count: adding or removing an option means changing this number too.
  EXPECT_EQ(count_prefix(lines, "option name "), 45);
  EXPECT_TRUE(contains(lines, "option name Threads type spin default 1 min 1 max 16"));
  EXPECT_TRUE(contains(lines, "option name Move Overhead type spin default 1000 min 0 max 5000"));
  EXPECT_TRUE(contains(lines, "option name Clear Hash type button"));
  // 64-bit builds offer the tables analysis machines can hold.
  std::string hash_line = "option name Hash type spin default 128 min 4 max ";
  // The pointer size is that of the test program, so test and engine must be built for the same
  // width.
  hash_line += sizeof(void*) >= 8 ? "65536" : "1024";
  EXPECT_TRUE(contains(lines, hash_line));
  EXPECT_TRUE(
      contains(lines, "option name NullMove Pruning type combo default Always var Always var Fail High var Never"));
  EXPECT_TRUE(contains(lines, "option name BookFile type string default performance.bin"));
  EXPECT_EQ(count_prefix(lines, "option name Velmor Exchange Bonus"), 0);
  ASSERT_GE(lines.size(), 2u);
  // The answers must keep the order of the commands, and quit may print nothing after readyok.
  EXPECT_EQ(lines[lines.size() - 2], "uciok");
  EXPECT_EQ(lines.back(), "readyok");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors, "");
}

// The harness itself, on a child that echoes its input: reads time out
// instead of hanging, and an unfinished child is killed and reaped.
TEST(protocol_uci, harness_times_out_and_cleans_up) {
  // Kept outside the block, because the record that holds it is gone when the pid is checked.
  pid_t pid;
  {
    uci_process child;
    ASSERT_TRUE(uci_start(child, {}, "", "/bin/cat"));
    pid = child.pid;
    ASSERT_TRUE(uci_send(child, "first"));
    ASSERT_TRUE(uci_send(child, "second line"));
    std::vector<std::string> seen;
    ASSERT_TRUE(uci_wait_for(child, "second", &seen));
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second line"}));
    std::string line;
    EXPECT_FALSE(uci_read_line(child, line, 50));
    // cat runs on while its input is open, so -1 here means not yet ended.
    EXPECT_EQ(uci_wait_exit(child, 50), -1);
  }
  // Signal 0 sends nothing and only asks whether the process exists. A killed child that nobody
  // waited for would still be found, so this shows it was reaped as well.
  EXPECT_EQ(::kill(pid, 0), -1) << "the child is gone once the record is";

  uci_process child;
  ASSERT_TRUE(uci_start(child, {"-"}, "/", "/bin/cat"));
  ASSERT_TRUE(uci_send_raw(child, "no newline"));
  // cat ends only at end of input, so the input must be closed before reading everything and
  // waiting for the exit.
  uci_close_input(child);
  // The last piece of output counts as a line even without a newline.
  EXPECT_EQ(uci_read_all(child), std::vector<std::string>{"no newline"});
  EXPECT_EQ(uci_wait_exit(child), 0);
}
