// Output, fatal errors, allocation and text comparison.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/services.h"
#include "support/engine_io.h"
#include "support/uci_harness.h"

TEST(base_services, text_equal_nocase_cases) {
  struct text_case {
    const char* a;
    const char* b;
    int equal;
  };
  const text_case cases[] = {
      {"Hash", "hash", 1},
      {"NUMBER of threads", "Number of Threads", 1},
      {"", "", 1},
      {"Hash", "Hash ", 0},
      {"Hash ", "Hash", 0},
      {"Hash", "Has", 0},
      {"", "x", 0},
      // Bytes above 127 are ordinary characters: equal to themselves only.
      {"caf\xc3\xa9", "CAF\xc3\xa9", 1},
      {"\xff\x80", "\xff\x80", 1},
      {"\xe9", "\xc9", 0},
      {"\xff", "", 0},
  };
  for (const text_case& c : cases) {
    EXPECT_EQ(text_equal_nocase(c.a, c.b), c.equal) << '"' << c.a << "\" vs \"" << c.b << '"';
  }
}

TEST(base_services, send_line_writes_lines_whole_at_every_length) {
  // Around the stack buffer's size and far beyond it: never cut, never overrun.
  for (std::size_t length : {0u, 1u, 4093u, 4094u, 4095u, 4096u, 4097u, 10000u, 70000u}) {
    std::string text(length, 'v');
    if (length > 2) text[length - 1] = 'E';
    EXPECT_EQ(captured_stdout([&] { send_line("%s", text.c_str()); }), text + "\n") << "length " << length;
    EXPECT_EQ(captured_stdout([&] { send_line("option default %s %d", text.c_str(), 7); }),
              "option default " + text + " 7\n")
        << "length " << length;
  }
  std::string out = captured_stdout([] { send_line("bestmove %s ponder %s", "e2e4", "e7e5"); });
  EXPECT_EQ(out, "bestmove e2e4 ponder e7e5\n");
}

// With SIGPIPE ignored, a write to an output nobody reads fails instead of
// ending the process: the failure itself must end it, as the end of the
// input does.
TEST(base_services, a_failed_write_to_the_output_ends_the_process_with_status_0) {
  EXPECT_EXIT(
      {
        std::signal(SIGPIPE, SIG_IGN);
        int fds[2];
        if (pipe(fds) != 0) std::_Exit(3);
        close(fds[0]);
        dup2(fds[1], 1);
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        send_line("readyok");
        std::_Exit(2);  // the write failed and nothing noticed
      },
      testing::ExitedWithCode(0), "");
}

TEST(base_services, fatal_error_writes_message_as_is_and_exits_1) {
  EXPECT_EXIT(fatal_error("board_init_list(): illegal position\n"), testing::ExitedWithCode(1),
              "^board_init_list\\(\\): illegal position\n$");
  EXPECT_EXIT(fatal_error("option_get(): unknown option \"%s\"\n", "Hash2"), testing::ExitedWithCode(1),
              "^option_get\\(\\): unknown option \"Hash2\"\n$");
}

TEST(base_services, my_malloc_failure_is_fatal_with_system_text) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reports impossible allocations itself";
#else
  // Beyond any address space: half of it can be granted to a 32-bit process.
  EXPECT_EXIT(my_malloc(SIZE_MAX - 65536), testing::ExitedWithCode(1),
              "^my_malloc\\(\\): malloc\\(\\): Cannot allocate memory\n$");
#endif
}

TEST(base_services, my_malloc_gives_usable_blocks) {
  for (std::size_t size : {0u, 1u, 4096u}) {
    char* block = static_cast<char*>(my_malloc(size));
    ASSERT_NE(block, nullptr);
    if (size > 0) block[size - 1] = 1;
    std::free(block);
  }
}

TEST(base_services, clocks_are_plausible) {
  double real = now_real();
  EXPECT_GT(real, 1.0e9);  // seconds since 1970, not milliseconds or zero
  EXPECT_LT(real, 1.0e11);
  EXPECT_GE(now_cpu(), 0.0);
  EXPECT_GE(now_real(), real);
}

// Input lines, as the engine reads them from its pipe.
TEST(base_services, end_of_input_without_commands_exits_0_after_banner) {
  int status = -1;
  std::string errors;
  std::vector<std::string> lines = uci_run_script("", &status, &errors);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("Velmor 3.0", 0), 0u);
  EXPECT_EQ(lines[2], "EgbbProbe not Loaded!");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors, "");
}

TEST(base_services, carriage_return_and_blanks_around_a_line_are_dropped) {
  int status = -1;
  std::vector<std::string> lines = uci_run_script("isready\r\nisready \n isready\nisready\n", &status);
  int answers = 0;
  for (const std::string& line : lines) answers += line == "readyok";
  EXPECT_EQ(answers, 4);
  EXPECT_EQ(status, 0);
}

TEST(base_services, last_line_without_newline_is_still_read) {
  int status = -1;
  std::vector<std::string> lines = uci_run_script("isready", &status);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "readyok");
  EXPECT_EQ(status, 0);
}

TEST(base_services, fatal_error_through_the_engine_exits_1_with_the_message_alone) {
  int status = -1;
  std::string errors;
  // A tool given an impossible position is one of the fatal ends left; a
  // GUI's session no longer meets any.
  std::vector<std::string> lines =
      uci_run_script("isready\n", &status, &errors, {"perft", "2", "8/8/8/8/8/8/8/8", "w", "-", "-", "0", "1"});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(errors, "board_init_list(): illegal position\n");
  EXPECT_TRUE(lines.empty()) << "nothing runs after the fatal line: " << ::testing::PrintToString(lines);
}
