// What a person at the console or a bot author reaches for: go perft, d and
// eval inside UCI mode, printing what the tools print, and the command
// line's help, version and refusal of an unknown argument.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/uci_harness.h"
#include "support/uci_search.h"

namespace {

// The lines a UCI session prints after its three start-up lines.
std::vector<std::string> session(const std::string& input) {
  int status = -1;
  std::vector<std::string> lines = uci_run_script(input, &status);
  EXPECT_EQ(status, 0);
  EXPECT_GE(lines.size(), 3u);
  if (lines.size() < 3) return {};
  return std::vector<std::string>(lines.begin() + 3, lines.end());
}

// The lines a session prints for input, read with the input kept open up
// to the line beginning with last (a count stops at the end of input).
std::vector<std::string> open_session(const std::string& input, const std::string& last) {
  uci_process engine;
  std::vector<std::string> lines;
  EXPECT_TRUE(uci_start(engine));
  for (int i = 0; i < 3; i++) EXPECT_TRUE(uci_read_line(engine, lines.emplace_back()));
  lines.clear();
  EXPECT_TRUE(uci_send_raw(engine, input));
  EXPECT_TRUE(uci_wait_for(engine, last, &lines));
  uci_send(engine, "quit");
  EXPECT_EQ(uci_wait_exit(engine), 0);
  return lines;
}

std::vector<std::string> tool(const std::vector<std::string>& arguments) {
  int status = -1;
  std::vector<std::string> lines = uci_run_script("", &status, nullptr, arguments);
  EXPECT_EQ(status, 0);
  return lines;
}

}  // namespace

TEST(gui_console, go_perft_and_eval_print_what_the_tools_print) {
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    std::vector<std::string> perft_arguments = {"perft", "4"};
    std::vector<std::string> eval_arguments = {"eval"};
    for (const std::string& word : split_text(fen, ' ')) {
      perft_arguments.push_back(word);
      eval_arguments.push_back(word);
    }
    EXPECT_EQ(open_session(std::string("position fen ") + fen + "\ngo perft 4\n", "Nodes searched"),
              tool(perft_arguments));
    EXPECT_EQ(session(std::string("position fen ") + fen + "\neval\n"), tool(eval_arguments));
  }
  // The root is left as it was: a search afterwards still plays from it.
  std::vector<std::string> lines = session("position startpos moves e2e4\ngo perft 2\ngo perft x\nd\n");
  ASSERT_FALSE(lines.empty());
  bool refused = false;
  for (const std::string& line : lines) refused |= line == "info string go perft needs a depth of 0 to 1000";
  EXPECT_TRUE(refused);
  EXPECT_EQ(lines.back(), "Key: 823c9b50fd114196");
}

// A long count runs as a search does: isready is answered while it counts,
// stop ends it before its total (the moves counted whole keep their lines),
// and quit or the end of input end the engine at once.
TEST(gui_console, go_perft_answers_isready_and_stops_on_stop_quit_and_end_of_input) {
  uci_process engine;
  ASSERT_TRUE(uci_start(engine));
  ASSERT_TRUE(uci_send(engine, "go perft 7"));
  ASSERT_TRUE(uci_send(engine, "isready"));
  std::vector<std::string> lines;
  ASSERT_TRUE(uci_wait_for(engine, "readyok", &lines));
  ASSERT_TRUE(uci_send(engine, "stop"));
  ASSERT_TRUE(uci_wait_for(engine, "info string go perft stopped", &lines));
  ASSERT_TRUE(uci_sync(engine, &lines));
  EXPECT_EQ(count_prefix(lines, "Nodes searched"), 0) << ::testing::PrintToString(lines);
  // The engine goes on: the next count runs whole.
  ASSERT_TRUE(uci_send(engine, "go perft 3"));
  ASSERT_TRUE(uci_wait_for(engine, "Nodes searched: 8902"));
  uci_send(engine, "quit");
  EXPECT_EQ(uci_wait_exit(engine), 0);

  for (const char* end : {"quit", ""}) {
    SCOPED_TRACE(end);
    uci_process counting;
    ASSERT_TRUE(uci_start(counting));
    ASSERT_TRUE(uci_send(counting, "go perft 8"));
    ASSERT_TRUE(uci_sync(counting));
    if (*end != '\0')
      ASSERT_TRUE(uci_send(counting, end));
    else
      uci_close_input(counting);
    EXPECT_EQ(uci_wait_exit(counting), 0);
    EXPECT_EQ(count_prefix(uci_read_all(counting), "Nodes searched"), 0);
  }
}

// d: the diagram, the FEN and the key of the book format.
TEST(gui_console, d_shows_the_board_its_fen_and_key) {
  std::vector<std::string> lines = session("position startpos moves e2e4 c7c5 g1f3\nd\n");
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0], "  +---+---+---+---+---+---+---+---+");
  EXPECT_EQ(lines[1], "8 | r | n | b | q | k | b | n | r |");
  EXPECT_EQ(lines[9], "4 |   |   |   |   | P |   |   |   |");
  EXPECT_EQ(lines[15], "1 | R | N | B | Q | K | B |   | R |");
  EXPECT_EQ(lines[17], "    a   b   c   d   e   f   g   h");
  EXPECT_EQ(lines[18], "Fen: rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
  EXPECT_EQ(lines[19], "Key: bf29a6086ab02bd6");
  // The FEN read back gives the same board, move number included.
  EXPECT_EQ(session("position fen rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2\nd\n"), lines);
  // The number read from a FEN, advanced after each of black's moves.
  const std::string later = "position fen rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 17";
  struct move_number_case {
    const char* moves;
    const char* fen_end;
  };
  for (const move_number_case& c :
       {move_number_case{"", "b KQkq - 1 17"}, move_number_case{" moves b8c6", "w KQkq - 2 18"},
        move_number_case{" moves b8c6 f1b5", "b KQkq - 3 18"}}) {
    lines = session(later + c.moves + "\nd\n");
    ASSERT_EQ(lines.size(), 20u) << c.moves;
    EXPECT_EQ(lines[18].substr(lines[18].size() - std::strlen(c.fen_end)), c.fen_end) << lines[18];
  }
  // A Chess960 set-up names its castling rooks by file.
  lines = session(
      "setoption name UCI_Chess960 value true\n"
      "position fen bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9\nd\n");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Fen: bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9");
}

TEST(gui_console, command_line_help_version_and_unknown_arguments) {
  struct argument_case {
    std::vector<std::string> arguments;
    int status;
    bool usage_on_stdout;
    bool usage_on_stderr;
  };
  const argument_case cases[] = {
      {{"--help"}, 0, true, false}, {{"help"}, 0, true, false},      {{"--halp"}, 1, false, true},
      {{"uci"}, 1, false, true},    {{"perf", "4"}, 1, false, true},
  };
  for (const argument_case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    int status = -1;
    std::string errors;
    std::vector<std::string> lines = uci_run_script("isready\n", &status, &errors, c.arguments);
    EXPECT_EQ(status, c.status);
    const bool on_stdout = !lines.empty() && lines[1].rfind("usage: velmor", 0) == 0;
    EXPECT_EQ(on_stdout, c.usage_on_stdout);
    EXPECT_EQ(errors.find("usage: velmor") != std::string::npos, c.usage_on_stderr);
    // Neither starts a UCI session.
    for (const std::string& line : lines) EXPECT_NE(line, "readyok");
  }
  int status = -1;
  EXPECT_EQ(uci_run_script("", &status, nullptr, {"--version"}), std::vector<std::string>{"Velmor 3.0"});
  EXPECT_EQ(status, 0);
}
