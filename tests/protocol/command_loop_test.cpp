// The command loop's gates and flags, and its lines as a GUI sees them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "control/search_state.h"
#include "protocol/command_loop.h"
#include "protocol/engine_settings.h"
#include "protocol/options.h"
#include "support/engine_io.h"
#include "support/uci_harness.h"

namespace {

// Feeds one input line to command_execute inside this process and returns what it printed to
// stdout. The text is copied into a vector first because the call takes a writable char pointer,
// which a std::string passed by const reference cannot give.
std::string run(const std::string& text) {
  std::vector<char> line(text.begin(), text.end());
  // The range copy leaves out the string's terminator. Without this byte the callee would read
  // past the end, even for the empty line that some cases pass.
  line.push_back('\0');
  return captured_stdout([&] { command_execute(line.data()); });
}

// The states differ only in the flags enter() sets: busy has searching and hold_bestmove, held has
// bestmove_pending alone, idle has none. No search thread is started for any of them.
enum loop_state { idle, busy, held };

// The flags as they stand in each state; init_done stays false, so a command
// that would run the deferred set-up shows itself by setting it.
void enter(loop_state state) {
  // Options are global, so a value set by an earlier case would otherwise still be there when a
  // later one compares with the default.
  option_defaults();
  init_done = false;
  session.searching = state == busy;
  session.hold_bestmove = state == busy;
  session.bestmove_pending = state == held;
  search_limits.infinite = 0;
  // The stop flags outlive a test too. A 1 left by an earlier stop would break the checks that
  // expect 0 and hide a stop that sets nothing.
  for (thread_record& thread : threads) thread.search.stop = 0;
}

}  // namespace

// Two separate flags must close the same gate: searching while a search runs, and bestmove_pending
// once it has ended with its result unsent. Each command is therefore tried in both states.
TEST(protocol_command_loop, commands_refused_while_searching_or_holding_a_result) {
  struct refused_case {
    const char* line;
  };
  const refused_case cases[] = {{"go depth 1"},
                                {"go infinite"},
                                {"position startpos"},
                                {"position fen 8/8/8/8/8/8/8/K6k w - - 0 1"},
                                {"ucinewgame"}};
  for (loop_state state : {busy, held}) {
    for (const refused_case& c : cases) {
      // The state is entered anew for each line, so a command that wrongly got through cannot
      // spoil the next case.
      enter(state);
      EXPECT_EQ(run(c.line), "") << c.line;
      EXPECT_FALSE(init_done) << c.line;
      // The refusal must leave the state alone as well: busy still has searching set and nothing
      // pending, held has the reverse.
      EXPECT_EQ(session.searching, state == busy) << c.line;
      EXPECT_EQ(session.bestmove_pending, state == held) << c.line;
    }
    // A refused setoption differs from the commands above in that it prints a message. For
    // MultiPV, whose default is 1, a value of 5 that slipped through would show in the comparison
    // below.
    for (const char* option : {"Hash", "MultiPV"}) {
      enter(state);
      EXPECT_EQ(run(std::string("setoption name ") + option + " value 5"),
                std::string("info string option ") + option + " not changed: a search is running\n");
      EXPECT_STREQ(option_get(option), option_find(option)->default_value);
    }
  }
}

TEST(protocol_command_loop, isready_and_uci_answer_in_every_state) {
  for (loop_state state : {busy, held}) {
    enter(state);
    EXPECT_EQ(run("isready"), "readyok\n");
    EXPECT_FALSE(init_done) << "the deferred set-up waits for an idle engine";
    std::string listing = run("uci");
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test:
    // the id line must come first.
    EXPECT_EQ(listing.rfind("id name Velmor 3.0\n", 0), 0u);
    // The newlines on both sides require uciok to be a line of its own.
    EXPECT_NE(listing.find("\nuciok\n"), std::string::npos);
  }
}

TEST(protocol_command_loop, stop_and_ponderhit_during_a_search) {
  enter(busy);
  // enter() clears this field, so it is set by hand to make the clearing by ponderhit visible.
  search_limits.infinite = 1;
  EXPECT_EQ(run("ponderhit"), "");
  EXPECT_EQ(search_limits.infinite, 0);
  EXPECT_FALSE(session.hold_bestmove);
  // After ponderhit the search goes on: only the hold and the infinite limit are lifted, and no
  // thread is told to stop.
  for (const thread_record& thread : threads) EXPECT_EQ(thread.search.stop, 0);
  EXPECT_TRUE(session.searching);

  // ponderhit has already cleared hold_bestmove, so the busy flags must be set again before stop
  // can be seen to clear it.
  enter(busy);
  EXPECT_EQ(run("stop"), "");
  EXPECT_FALSE(session.hold_bestmove);
  for (const thread_record& thread : threads) EXPECT_EQ(thread.search.stop, 1);
  EXPECT_TRUE(session.searching) << "the search itself ends the go";
}

TEST(protocol_command_loop, stop_or_ponderhit_releases_a_held_result) {
  for (const char* line : {"stop", "ponderhit"}) {
    enter(held);
    run(line);
    EXPECT_FALSE(session.bestmove_pending) << line;
    // With a held result there is no search left to end, so stop leaves the thread flags at 0
    // here, while in the busy state it sets them to 1.
    for (const thread_record& thread : threads) EXPECT_EQ(thread.search.stop, 0) << line;
  }
}

TEST(protocol_command_loop, lines_are_read_without_surrounding_blanks_and_carriage_returns) {
  struct line_case {
    const char* line;
    const char* output;  // all the line prints
  };
  // In "setoption name value 3" the word value counts as the keyword, which leaves the name empty.
  // Command words must match whole and in case, and the answer to an unknown one quotes only its
  // first word: "isready2 now" gives "isready2".
  const line_case cases[] = {
      {"isready", "readyok\n"},
      {"isready ", "readyok\n"},
      {"isready\r", "readyok\n"},
      {"  isready", "readyok\n"},
      {"\tisready \r", "readyok\n"},
      {"debug", ""},
      {"debug on\r", ""},
      {"register later", ""},
      {"", ""},
      {" \r", ""},
      {"setoption", "info string setoption without an option name\n"},
      {"setoption name\r", "info string setoption without an option name\n"},
      {"setoption name value 3", "info string setoption without an option name\n"},
      // Unknown words are answered, so that a typo does not pass unseen.
      {"ISREADY", "info string unknown command ISREADY\n"},
      {"stopp", "info string unknown command stopp\n"},
      {"isready2 now", "info string unknown command isready2\n"},
  };
  for (const line_case& c : cases) {
    enter(idle);
    EXPECT_EQ(run(c.line), c.output) << '"' << c.line << '"';
    EXPECT_FALSE(session.searching);
  }
}

TEST(protocol_command_loop, command_line_trim_cuts_both_ends_only) {
  struct trim_case {
    const char* line;
    const char* trimmed;
  };
  const trim_case cases[] = {
      {"uci\r", "uci"},     {"  uci  ", "uci"}, {"\r\r", ""}, {"go depth 3\r", "go depth 3"},
      {"a \r b", "a \r b"}, {"\t x\t", "x"},
  };
  for (const trim_case& c : cases) {
    // The extra 1 copies the terminator too. The copy is needed because command_line_trim takes a
    // writable pointer and the cases are string literals.
    std::vector<char> line(c.line, c.line + std::strlen(c.line) + 1);
    EXPECT_STREQ(command_line_trim(line.data()), c.trimmed) << '"' << c.line << '"';
  }
}

// ucinewgame must not trigger the deferred set-up by itself, even when the engine is idle.
TEST(protocol_command_loop, ucinewgame_before_set_up_does_nothing) {
  enter(idle);
  EXPECT_EQ(run("ucinewgame"), "");
  EXPECT_FALSE(init_done);
}

TEST(protocol_command_loop, quit_exits_0_without_output) {
  enter(idle);
  // EXPECT_EXIT runs the statement in a child process, so quit does not end the test program. The
  // pattern is matched against the child's stderr, which must be empty.
  EXPECT_EXIT(run("quit"), testing::ExitedWithCode(0), "^$");
}

// Through the engine's pipes.
TEST(protocol_command_loop, quit_ends_the_engine_at_once) {
  uci_process engine;
  ASSERT_TRUE(uci_start(engine));
  ASSERT_TRUE(uci_wait_for(engine, "EgbbProbe"));
  ASSERT_TRUE(uci_send(engine, "isready"));
  // These waits take the start-up output and the readyok out of the pipe, so the empty read below
  // speaks only of what follows quit.
  ASSERT_TRUE(uci_wait_for(engine, "readyok"));
  ASSERT_TRUE(uci_send(engine, "quit"));
  // Input stays open: the engine must leave on its own.
  EXPECT_EQ(uci_wait_exit(engine), 0);
  EXPECT_EQ(uci_read_all(engine, 1000), std::vector<std::string>{});
  EXPECT_EQ(uci_read_stderr(engine), "");
}

TEST(protocol_command_loop, conversation_before_and_after_set_up) {
  uci_process engine;
  ASSERT_TRUE(uci_start(engine));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_send(engine, "uci"));
  ASSERT_TRUE(uci_wait_for(engine, "uciok", &seen));
  ASSERT_TRUE(uci_send(engine, "setoption name Number of Threads value 3"));
  ASSERT_TRUE(uci_send(engine, "setoption name Hash value 16"));
  ASSERT_TRUE(uci_send(engine, "ucinewgame"));
  ASSERT_TRUE(uci_send(engine, "debug on"));
  ASSERT_TRUE(uci_send(engine, "isready"));
  // Drops the lines of the uci answer. The exact comparison below then shows that the options,
  // ucinewgame and debug printed nothing.
  seen.clear();
  ASSERT_TRUE(uci_wait_for(engine, "readyok", &seen));
  EXPECT_EQ(seen, std::vector<std::string>{"readyok"});
  // After set-up: pool rebuilds, with counts outside the range clamped.
  for (const char* count : {"2", "0", "-5", "40", "16", "16", "1"}) {
    ASSERT_TRUE(uci_send(engine, std::string("setoption name Number of Threads value ") + count));
    ASSERT_TRUE(uci_send(engine, "isready"));
    ASSERT_TRUE(uci_wait_for(engine, "readyok")) << count;
  }
  ASSERT_TRUE(uci_send(engine, "setoption name Number of Threads value 4"));
  ASSERT_TRUE(uci_send(engine, "setoption name Hash value 2"));
  ASSERT_TRUE(uci_send(engine, "setoption name Hash value 8"));
  ASSERT_TRUE(uci_send(engine, "ucinewgame"));
  ASSERT_TRUE(uci_send(engine, "isready"));
  seen.clear();
  ASSERT_TRUE(uci_wait_for(engine, "readyok", &seen));
  EXPECT_EQ(seen, std::vector<std::string>{"readyok"});
  // This conversation ends by closing the input instead of sending quit, and that too must give
  // exit code 0.
  uci_close_input(engine);
  EXPECT_EQ(uci_wait_exit(engine), 0);
  EXPECT_EQ(uci_read_stderr(engine), "");
}

namespace {

int count_starting(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  // A line shorter than the prefix compares unequal, so it is not counted and needs no length
  // check.
  for (const std::string& line : lines) n += line.compare(0, prefix.size(), prefix) == 0;
  return n;
}

// The origin rank of the move in a "bestmove" line.
char bestmove_origin_rank(const std::string& line) { return line.size() > 10 ? line[10] : '?'; }

}  // namespace

TEST(protocol_command_loop, first_go_sets_up_the_engine_and_searches) {
  uci_process engine;
  ASSERT_TRUE(uci_start(engine));
  // No position and no isready come first, so go must do the set-up itself and search from the
  // starting position.
  ASSERT_TRUE(uci_send(engine, "go depth 2"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen));
  // In "bestmove e2e4" the move starts at index 9, so index 10 is its origin rank, here 2. White's
  // first move can only leave rank 1 or 2.
  EXPECT_TRUE(bestmove_origin_rank(seen.back()) == '1' || bestmove_origin_rank(seen.back()) == '2') << seen.back();
  ASSERT_TRUE(uci_send(engine, "quit"));
  EXPECT_EQ(uci_wait_exit(engine), 0);
  EXPECT_EQ(uci_read_stderr(engine), "");
}

TEST(protocol_command_loop, a_running_search_answers_only_its_own_commands) {
  uci_process engine;
  ASSERT_TRUE(uci_start(engine));
  ASSERT_TRUE(uci_send(engine, "go infinite"));
  ASSERT_TRUE(uci_wait_for(engine, "info "));  // the search is running
  for (const char* dropped : {"position startpos moves e2e4", "setoption name MultiPV value 3", "go depth 1",
                              "ucinewgame", "go", "debug on"}) {
    ASSERT_TRUE(uci_send(engine, dropped));
  }
  std::vector<std::string> seen;
  // Input is handled in order, so this readyok shows that the lines sent above have been read
  // before anything is judged.
  ASSERT_TRUE(uci_send(engine, "isready"));
  ASSERT_TRUE(uci_wait_for(engine, "readyok", &seen));
  ASSERT_TRUE(uci_send(engine, "uci"));
  ASSERT_TRUE(uci_wait_for(engine, "uciok", &seen));
  EXPECT_EQ(count_starting(seen, "bestmove"), 0) << "an infinite search waits for stop";
  // The blank after the 1 ends the number, so a default such as 10 would not match.
  EXPECT_EQ(count_starting(seen, "option name MultiPV type spin default 1 "), 1);
  seen.clear();
  ASSERT_TRUE(uci_send(engine, "stop"));
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen));

  // Nothing of the dropped commands took effect: same position, one line.
  seen.clear();
  ASSERT_TRUE(uci_send(engine, "go depth 2"));
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen));
  // Had the dropped position command been obeyed, Black would be to move and the origin rank would
  // be 7 or 8.
  EXPECT_TRUE(bestmove_origin_rank(seen.back()) == '1' || bestmove_origin_rank(seen.back()) == '2')
      << "still white to move: " << seen.back();
  // A MultiPV of 3 would have produced lines for a second variation.
  EXPECT_EQ(count_starting(seen, "info multipv 2 "), 0);
  seen.clear();
  ASSERT_TRUE(uci_send(engine, "isready"));
  ASSERT_TRUE(uci_wait_for(engine, "readyok", &seen));
  EXPECT_EQ(seen, std::vector<std::string>{"readyok"}) << "a dropped go never runs later";
  ASSERT_TRUE(uci_send(engine, "quit"));
  EXPECT_EQ(uci_wait_exit(engine), 0);
}

TEST(protocol_command_loop, a_held_result_waits_for_stop_or_ponderhit) {
  // Black is mated: the pondering search ends at once and its result is held.
  for (const char* release : {"stop", "ponderhit"}) {
    SCOPED_TRACE(release);
    uci_process engine;
    ASSERT_TRUE(uci_start(engine));
    ASSERT_TRUE(uci_send(engine, "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"));
    ASSERT_TRUE(uci_send(engine, "go ponder"));
    ASSERT_TRUE(uci_send(engine, "isready"));
    std::vector<std::string> seen;
    ASSERT_TRUE(uci_wait_for(engine, "readyok", &seen));
    for (const char* dropped : {"go depth 1", "position startpos", "ucinewgame", "setoption name MultiPV value 2"}) {
      ASSERT_TRUE(uci_send(engine, dropped));
    }
    ASSERT_TRUE(uci_send(engine, "isready"));
    ASSERT_TRUE(uci_wait_for(engine, "readyok", &seen));
    // seen has not been cleared since go ponder, so the count covers the time before and after the
    // dropped commands.
    EXPECT_EQ(count_starting(seen, "bestmove"), 0);
    seen.clear();
    ASSERT_TRUE(uci_send(engine, release));
    ASSERT_TRUE(uci_wait_for(engine, "bestmove", &seen));
    ASSERT_TRUE(uci_send(engine, release));  // nothing more is held
    ASSERT_TRUE(uci_send(engine, "isready"));
    seen.clear();
    ASSERT_TRUE(uci_wait_for(engine, "readyok", &seen));
    EXPECT_EQ(seen, std::vector<std::string>{"readyok"});
    ASSERT_TRUE(uci_send(engine, "quit"));
    EXPECT_EQ(uci_wait_exit(engine), 0);
  }
}

TEST(protocol_command_loop, quit_during_a_search_prints_no_bestmove) {
  uci_process engine;
  ASSERT_TRUE(uci_start(engine));
  ASSERT_TRUE(uci_send(engine, "setoption name Number of Threads value 3"));
  ASSERT_TRUE(uci_send(engine, "go infinite"));
  ASSERT_TRUE(uci_wait_for(engine, "info "));
  ASSERT_TRUE(uci_send(engine, "quit"));
  EXPECT_EQ(uci_wait_exit(engine), 0);
  // Unlike stop, quit abandons the search without a result. The output is read after the exit, so
  // a late bestmove would be found as well.
  EXPECT_EQ(count_starting(uci_read_all(engine, 1000), "bestmove"), 0);
  EXPECT_EQ(uci_read_stderr(engine), "");
}

TEST(protocol_command_loop, end_of_input_during_a_search_exits_0) {
  uci_process engine;
  ASSERT_TRUE(uci_start(engine));
  ASSERT_TRUE(uci_send(engine, "go infinite"));
  ASSERT_TRUE(uci_wait_for(engine, "info "));
  uci_close_input(engine);
  EXPECT_EQ(uci_wait_exit(engine), 0);
  EXPECT_EQ(uci_read_stderr(engine), "");
}

TEST(protocol_command_loop, ponderhit_releases_a_pondering_search_once) {
  // Whether the search is still running or has ended and holds its result,
  // ponderhit leads to exactly one bestmove.
  uci_process engine;
  ASSERT_TRUE(uci_start(engine));
  ASSERT_TRUE(uci_send(engine, "position startpos moves e2e4"));
  ASSERT_TRUE(uci_send(engine, "go ponder depth 3"));
  ASSERT_TRUE(uci_send(engine, "isready"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_wait_for(engine, "readyok", &seen));
  EXPECT_EQ(count_starting(seen, "bestmove"), 0);
  ASSERT_TRUE(uci_send(engine, "ponderhit"));
  seen.clear();
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen));
  EXPECT_TRUE(bestmove_origin_rank(seen.back()) == '7' || bestmove_origin_rank(seen.back()) == '8')
      << "black to move: " << seen.back();
  ASSERT_TRUE(uci_send(engine, "isready"));
  seen.clear();
  ASSERT_TRUE(uci_wait_for(engine, "readyok", &seen));
  // A second bestmove would appear ahead of this readyok and make the comparison fail.
  EXPECT_EQ(seen, std::vector<std::string>{"readyok"});
  ASSERT_TRUE(uci_send(engine, "quit"));
  EXPECT_EQ(uci_wait_exit(engine), 0);
}
