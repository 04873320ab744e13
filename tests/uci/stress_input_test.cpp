// Hostile input through the pipes, as a confused GUI or a person at a
// terminal may send it: over-long lines, option values at, inside and far
// outside their ranges, absurd FEN counters, endless move lists. Every
// conversation must end with the engine still answering isready, or with a
// defined fatal message and exit status 1 -- never a signal or a hang.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/uci_harness.h"
#include "support/uci_search.h"

namespace {

int count_equal(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const std::string& line : lines) n += line == text;
  return n;
}

// isready must be answered; everything read on the way is appended to seen.
::testing::AssertionResult answers_isready(uci_process& engine, std::vector<std::string>* seen = nullptr) {
  if (!uci_send(engine, "isready")) return ::testing::AssertionFailure() << "engine no longer reads its input";
  std::vector<std::string> lines;
  bool ok = uci_wait_for(engine, "readyok", &lines);
  if (seen != nullptr) seen->insert(seen->end(), lines.begin(), lines.end());
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no readyok; engine status " << uci_wait_exit(engine, 2000)
                                       << ", stderr: " << uci_read_stderr(engine);
}

// quit ends the process with status 0 and nothing on standard error.
void expect_clean_quit(uci_process& engine) {
  uci_send(engine, "quit");
  EXPECT_EQ(uci_wait_exit(engine), 0);
  EXPECT_EQ(uci_read_stderr(engine), "");
}

struct option_row {
  std::string name;
  std::string type;
  long min = 0;
  long max = 0;
  std::vector<std::string> choices;  // combo
};

// The rows the engine lists, parsed from its uci answer.
std::vector<option_row> listed_options() {
  std::vector<std::string> lines = uci_run_script("uci\nquit\n");
  std::vector<option_row> rows;
  for (const std::string& line : lines) {
    if (!starts_with(line, "option name ")) continue;
    std::size_t type_at = line.find(" type ");
    std::size_t default_at = line.find(" default", type_at);
    if (type_at == std::string::npos || default_at == std::string::npos) continue;
    option_row row;
    row.name = line.substr(12, type_at - 12);
    row.type = line.substr(type_at + 6, default_at - type_at - 6);
    if (row.type == "spin") {
      std::size_t min_at = line.rfind(" min ");
      std::size_t max_at = line.rfind(" max ");
      row.min = std::strtol(line.c_str() + min_at + 5, nullptr, 10);
      row.max = std::strtol(line.c_str() + max_at + 5, nullptr, 10);
    }
    if (row.type == "combo") {
      std::size_t at = line.find(" var ");
      while (at != std::string::npos) {
        std::size_t next = line.find(" var ", at + 5);
        row.choices.push_back(line.substr(at + 5, next == std::string::npos ? std::string::npos : next - at - 5));
        at = next;
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// Values at, inside and far outside the row's range, negative, empty and
// not a number at all.
std::vector<std::string> hostile_values(const option_row& row) {
  std::vector<std::string> values = {"",           " ",    "abc", "-1", "-2147483649", "99999999999999999999999",
                                     "0x7fffffff", "12abc"};
  if (row.type == "spin") {
    for (long v : {row.min, row.max, (row.min + row.max) / 2, row.min - 1, row.max + 1, -row.max})
      values.push_back(std::to_string(v));
  } else if (row.type == "check") {
    for (const char* v : {"true", "false", "TRUE", "yes", "1", "0", "maybe"}) values.push_back(v);
  } else if (row.type == "combo") {
    values.insert(values.end(), row.choices.begin(), row.choices.end());
    values.push_back("always");
    values.push_back("Fail");
  } else {
    for (const char* v : {"/nonexistent/dir/", "/dev/null", "performance.bin"}) values.push_back(v);
    values.push_back(std::string(5000, 'p'));
  }
  return values;
}

}  // namespace

// Lines far longer than any read are taken whole: nothing may be cut in a
// way that overruns a buffer or runs a piece as a command, and the engine
// must keep answering.
TEST(stress_input, lines_longer_than_one_read) {
  struct long_line_case {
    const char* what;
    std::string text;
    int readyok_from_text;  // readyok lines the text itself yields
  };
  const std::string knight_dance = [] {
    std::string moves;
    for (int i = 0; i < 4000; i++) moves += "g1f3 g8f6 f3g1 f6g8 ";
    return moves;
  }();
  const long_line_case cases[] = {
      {"garbage of 200000 characters", std::string(200000, 'x'), 0},
      {"isready behind 65535 blanks", std::string(65535, ' ') + "isready", 1},
      {"isready behind 65534 blanks", std::string(65534, ' ') + "isready", 1},
      {"setoption with a value of 100000 characters", "setoption name BookFile value " + std::string(100000, 'b'), 0},
      // Zeros: nines would ask for the largest table, which costs a real
      // machine's memory.
      {"setoption Hash with 70000 digits", "setoption name Hash value " + std::string(70000, '0'), 0},
      {"setoption Bitbases Path of 100000 characters",
       "setoption name Bitbases Path value /" + std::string(100000, 'a'), 0},
      {"position with a move list of 80000 characters", "position startpos moves " + knight_dance, 0},
      {"go with arguments of 70000 characters", "go " + std::string(70000, 'z'), 0},
  };
  for (const long_line_case& c : cases) {
    SCOPED_TRACE(c.what);
    uci_process engine;
    ASSERT_TRUE(uci_start(engine));
    // uci marks the end: its uciok follows every readyok due before it.
    ASSERT_TRUE(uci_send(engine, c.text));
    ASSERT_TRUE(uci_send(engine, "isready"));
    ASSERT_TRUE(uci_send(engine, "uci"));
    std::vector<std::string> seen;
    ASSERT_TRUE(uci_wait_for(engine, "uciok", &seen)) << uci_read_stderr(engine);
    EXPECT_EQ(count_equal(seen, "readyok"), c.readyok_from_text + 1);
    ASSERT_TRUE(answers_isready(engine));
    expect_clean_quit(engine);
  }
}

// A value longer than the output buffer is still listed whole by uci.
TEST(stress_input, uci_lists_a_long_stored_value_whole) {
  uci_process engine;
  ASSERT_TRUE(uci_start(engine));
  const std::string value(20000, 'v');
  ASSERT_TRUE(uci_send(engine, "setoption name BookFile value " + value));
  ASSERT_TRUE(uci_send(engine, "uci"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_wait_for(engine, "uciok", &seen));
  EXPECT_EQ(count_equal(seen, "option name BookFile type string default " + value), 1);
  ASSERT_TRUE(answers_isready(engine));
  expect_clean_quit(engine);
}

// Every listed option (and the one that is not listed), set to every kind
// of bad value, before and after the deferred set-up, each followed by a
// search: the engine must go on answering.
TEST(stress_input, setoption_of_every_option_with_hostile_values) {
  std::vector<option_row> rows = listed_options();
  ASSERT_GE(rows.size(), 30u);
  option_row hidden;
  hidden.name = "Velmor Exchange Bonus";
  hidden.type = "spin";
  hidden.min = 0;
  hidden.max = 100;
  rows.push_back(hidden);

  const char* const search_positions[] = {
      "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5",
      "position fen 8/8/4k3/8/2p5/8/1P3K2/8 w - - 0 1",
      "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
  };
  int round = 0;
  uci_process engine;
  ASSERT_TRUE(uci_start(engine));
  // Before engine_init only the values are stored; the set-up then reads them.
  ASSERT_TRUE(uci_send(engine, "setoption name Hash value -5"));
  ASSERT_TRUE(uci_send(engine, "setoption name Number of Threads value 0"));
  ASSERT_TRUE(answers_isready(engine));
  for (const option_row& row : rows) {
    for (const std::string& value : hostile_values(row)) {
      // The largest tables (64-bit builds go to 65536 MB) take the
      // machine's memory and seconds to clear; their sizing is a
      // table test of its own, and a refused size halves.
      if (row.name == "Hash" && std::strtod(value.c_str(), nullptr) > 1024) continue;
      SCOPED_TRACE(row.name + " = \"" + value + "\"");
      ASSERT_TRUE(uci_send(engine, "setoption name " + row.name + " value " + value));
      ASSERT_TRUE(answers_isready(engine));
      // A short search under the value. "Search Depth" overrides the
      // command's depth, so under it the search is infinite and stopped.
      ASSERT_TRUE(uci_send(engine, search_positions[round++ % std::size(search_positions)]));
      if (row.name == "Search Depth") {
        ASSERT_TRUE(uci_send(engine, "go infinite"));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(uci_send(engine, "stop"));
      } else {
        ASSERT_TRUE(uci_send(engine, "go depth 3"));
      }
      std::vector<std::string> lines;
      ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &lines)) << uci_read_stderr(engine);
    }
    // Back to a sane value so later rows do not pay for this one.
    if (row.name == "Hash") {
      ASSERT_TRUE(uci_send(engine, "setoption name Hash value 16"));
    }
    if (row.name == "Number of Threads") {
      ASSERT_TRUE(uci_send(engine, "setoption name Number of Threads value 2"));
    }
    if (row.name == "Search Depth" || row.name == "Search Time") {
      ASSERT_TRUE(uci_send(engine, "setoption name " + row.name + " value 0"));
    }
  }
  // Malformed setoption lines: no name, no value, the wrong order.
  for (const char* line : {"setoption ", "setoption name", "setoption value 5 name Hash",
                           "setoption name  Hash value 5", "setoption name Hash value"}) {
    SCOPED_TRACE(line);
    ASSERT_TRUE(uci_send(engine, line));
    ASSERT_TRUE(answers_isready(engine));
  }
  expect_clean_quit(engine);
}

// BookFile naming things that are no book file: a directory, a pipe with
// no writer, the engine's own input, endless devices, system files that
// state a size they do not hold. Each is refused with one line, and the
// engine searches and goes on.
TEST(stress_input, book_file_naming_special_files) {
  const std::string pipe = ::testing::TempDir() + "velmor_stress_pipe_" + std::to_string(getpid());
  std::remove(pipe.c_str());
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // A file the system calls empty is an empty book.
  const std::string paths[] = {"/", "/tmp", "/dev/zero", "/dev/null", "/dev/stdin", pipe,
                               "/sys/kernel/mm/transparent_hugepage/enabled", "/proc/self/status"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    int status = -1;
    std::string errors;
    std::vector<std::string> lines =
        uci_run_script("setoption name OwnBook value true\nsetoption name BookFile value " + path +
                           "\nisready\nposition startpos\ngo depth 1\nisready\n",
                       &status, &errors);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(count_equal(lines, "readyok"), 2);
    const bool empty = path == "/proc/self/status";
    EXPECT_EQ(count_equal(lines, "info string book " + path + (empty ? " opened, 0 entries" : " not opened")), 1);
    EXPECT_EQ(count_prefix(lines, "info string book " + path), 1) << ::testing::PrintToString(lines);
    EXPECT_EQ(count_prefix(lines, "bestmove "), 1);
  }
  std::remove(pipe.c_str());
}
