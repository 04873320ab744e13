// velmor bench: three lines only, and the same node count on every run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/uci_harness.h"

namespace {

// The script is empty because the command line carries the whole request. The error text is
// collected but not handed back.
std::vector<std::string> run_bench(const std::vector<std::string>& arguments, int& status) {
  std::string errors;
  return uci_run_script("", &status, &errors, arguments);
}

}  // namespace

TEST(control_bench, prints_three_lines_with_a_repeatable_node_count) {
  std::vector<std::string> first_nodes;
  for (int run = 0; run < 2; ++run) {
    int status = -1;
    std::vector<std::string> lines = run_bench({"bench", "4"}, status);
    EXPECT_EQ(status, 0);
    // This must stop the test on failure, since the lines are indexed below.
    ASSERT_EQ(lines.size(), 3u) << (lines.empty() ? "" : lines[0]);
    // rfind with position 0 can match only at the start, so this tests a prefix. The times vary
    // between runs and are left unchecked.
    EXPECT_EQ(lines[0].rfind("Total time (ms) : ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("Nodes searched  : ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("Nodes/second    : ", 0), 0u) << lines[2];
    // The label is 18 characters long, so what remains is the count, compared as text between the
    // two runs.
    const std::string nodes = lines[1].substr(18);
    EXPECT_GT(std::strtoll(nodes.c_str(), nullptr, 10), 1000) << lines[1];
    first_nodes.push_back(nodes);
  }
  EXPECT_EQ(first_nodes[0], first_nodes[1]);
  // A deeper search visits more nodes.
  int status = -1;
  std::vector<std::string> deeper = run_bench({"bench", "5"}, status);
  ASSERT_EQ(deeper.size(), 3u);
  EXPECT_GT(std::strtoll(deeper[1].substr(18).c_str(), nullptr, 10), std::strtoll(first_nodes[0].c_str(), nullptr, 10));
}

TEST(control_bench, rejects_a_bad_depth) {
  // Numbers out of range, a letter, trailing text after a valid digit, and an empty argument.
  const char* const bad[] = {"0", "64", "x", "5x", ""};
  for (const char* depth : bad) {
    int status = -1;
    std::string errors;
    std::vector<std::string> lines = uci_run_script("", &status, &errors, {"bench", depth});
    EXPECT_EQ(status, 1) << depth;
    // A refusal leaves standard output empty; the usage text arrives with the errors.
    EXPECT_TRUE(lines.empty()) << depth;
    EXPECT_NE(errors.find("usage: velmor bench"), std::string::npos) << depth;
  }
}
