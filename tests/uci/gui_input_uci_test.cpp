// What GUIs, testers and bots send, through the engine's pipes: lines ended
// by "\r\n", bad input the engine must survive, and the feedback a user
// needs to see why a command did not do what was meant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "support/uci_search.h"

namespace {

// White mates at once with Ra1-a8, the only mate.
const char* const mate_in_one = "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";

std::string depth_3_move(uci_process& engine) { return uci_search(engine, "go depth 3").bestmove; }

}  // namespace

// Every kind of line ended by "\r\n": the handshake, options, a position
// whose last move must not be lost, commands during a search, and quit.
TEST(gui_input, crlf_line_endings_everywhere) {
  uci_process engine;
  ASSERT_TRUE(uci_start(engine));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_send_raw(engine, "uci\r\n"));
  ASSERT_TRUE(uci_wait_for(engine, "uciok", &seen, 5000));
  ASSERT_TRUE(uci_send_raw(engine, "setoption name OwnBook value false\r\n"));
  ASSERT_TRUE(uci_send_raw(engine, "setoption name Hash value 16\r\n"));
  ASSERT_TRUE(uci_send_raw(engine, "setoption name MultiPV value 2\r\n"));
  ASSERT_TRUE(uci_send_raw(engine, "isready\r\n"));
  ASSERT_TRUE(uci_wait_for(engine, "readyok", nullptr, 5000));

  // The mate d8h4 exists only once the last move, g2g4, has been played.
  ASSERT_TRUE(uci_send_raw(engine, "position startpos moves f2f3 e7e5 g2g4\r\n"));
  ASSERT_TRUE(uci_send_raw(engine, "go depth 3\r\n"));
  seen.clear();
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen));
  EXPECT_EQ(bestmove_word(seen.back()), "d8h4");
  EXPECT_GT(count_prefix(seen, "info multipv 2 depth 3 "), 0) << "the MultiPV value lost its \\r";

  ASSERT_TRUE(uci_send_raw(engine, "  position startpos  \r\n"));
  ASSERT_TRUE(uci_send_raw(engine, "go infinite\r\n"));
  ASSERT_TRUE(uci_send_raw(engine, "isready\r\n"));
  seen.clear();
  ASSERT_TRUE(uci_wait_for(engine, "readyok", &seen));
  EXPECT_EQ(count_prefix(seen, "bestmove"), 0);
  ASSERT_TRUE(uci_send_raw(engine, "stop\r\n"));
  seen.clear();
  ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen));
  EXPECT_EQ(start_position_moves().count(bestmove_word(seen.back())), 1u);

  ASSERT_TRUE(uci_send_raw(engine, "quit\r\n"));
  EXPECT_EQ(uci_wait_exit(engine, 5000), 0);
  EXPECT_EQ(uci_read_stderr(engine), "");
}

// Each bad input is refused with its message as one info string line;
// the engine keeps its last good position, answers
// isready and searches the next good position correctly.
TEST(gui_input, bad_input_is_refused_and_the_session_goes_on) {
  struct bad_case {
    const char* line;
    const char* info;  // the info string line
    bool needs_stop;   // the line starts a search with no limit
  };
  const bad_case cases[] = {
      {"position fen 8/8/8/8/8/8/8/K6k x - - 0 1", "info string board_from_fen(): bad FEN (pos=18)", false},
      {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1 moves e2e4",
       "info string board_from_fen(): bad FEN (pos=42)", false},
      {"position fen 8/8/8/8/8/8/8/KK5k w - - 0 1 moves a1a2", "info string board_init_list(): illegal position",
       false},
      {"position fen 4k3/8/8/8/8/8/8/4R2K w - - 0 1", "info string board_init_list(): illegal position", false},
      {"go depth", "info string parse_go(): missing argument", true},
      {"go nodes abc", "info string parse_go(): missing argument", true},
      {"position fen", "info string handle_position(): fen without a position", false},
      {"position fen  moves e2e4", "info string handle_position(): fen without a position", false},
      {"go wtime 1000 btime", "info string parse_go(): missing argument", false},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.line);
    uci_process engine;
    ASSERT_TRUE(uci_start_ready(engine, {mate_in_one}));
    ASSERT_TRUE(uci_send(engine, c.line));
    std::vector<std::string> seen;
    if (c.needs_stop) {
      ASSERT_TRUE(uci_sync(engine, &seen));
      ASSERT_TRUE(uci_send(engine, "stop"));
    }
    // isready is answered (after the bestmove of a go that searched).
    ASSERT_TRUE(uci_sync(engine, &seen));
    EXPECT_TRUE(has_line(seen, c.info));
    // A refused position leaves the last good one: the mate is still there.
    EXPECT_EQ(depth_3_move(engine), "a1a8");
    // And the next good position is searched as given.
    ASSERT_TRUE(uci_send(engine, "position startpos moves f2f3 e7e5 g2g4"));
    EXPECT_EQ(depth_3_move(engine), "d8h4");
    ASSERT_TRUE(uci_send(engine, "quit"));
    EXPECT_EQ(uci_wait_exit(engine), 0);
    // The answer is the info string alone: standard error, which a GUI
    // may never read, gets no routine refusals.
    EXPECT_EQ(uci_read_stderr(engine), "");
  }
}

// A position is accepted and searched, or refused with one info string and
// the previous position kept, the same for a position and its colour-flipped
// twin. Ten bishops (promotions give them) are the engine's to search; what
// it cannot hold (a ninth pawn, a seventeenth man) is refused.
TEST(gui_input, positions_are_accepted_or_refused_alike_for_both_colours) {
  struct position_case {
    const char* white_fen;
    const char* black_fen;  // the same position with the colours exchanged
    bool accepted;
  };
  const position_case cases[] = {
      {"4k3/8/8/8/8/8/BBBBBBBB/BBK5 w - - 0 1", "bbk5/bbbbbbbb/8/8/8/8/8/4K3 b - - 0 1", true},
      {"4k3/8/8/8/8/8/NNNNNNNN/QRRBBNNK w - - 0 1", "qrrbbnnk/nnnnnnnn/8/8/8/8/8/4K3 b - - 0 1", true},
      {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", "4k3/pppppppp/p7/8/8/8/8/4K3 b - - 0 1", false},
      {"4k3/8/8/8/8/N7/PPPPPPPP/NNNNKNNN w - - 0 1", "nnnnknnn/pppppppp/n7/8/8/8/8/4K3 b - - 0 1", false},
  };
  const std::string previous = "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
  for (const position_case& c : cases) {
    for (const char* fen : {c.white_fen, c.black_fen}) {
      SCOPED_TRACE(fen);
      uci_process engine;
      ASSERT_TRUE(uci_start_ready(engine, {previous}));
      ASSERT_TRUE(uci_send(engine, std::string("position fen ") + fen));
      ASSERT_TRUE(uci_send(engine, "d"));
      std::vector<std::string> seen;
      ASSERT_TRUE(uci_sync(engine, &seen));
      EXPECT_EQ(count_prefix(seen, "info string "), c.accepted ? 0 : 1) << ::testing::PrintToString(seen);
      if (!c.accepted) {
        EXPECT_EQ(seen.front(), "info string board_init_list(): illegal position");
      }
      const std::string shown = c.accepted ? fen : "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
      EXPECT_TRUE(has_line(seen, "Fen: " + shown)) << ::testing::PrintToString(seen);
      const uci_search_answer answer = uci_search(engine, "go depth 3");
      EXPECT_EQ(count_prefix(answer.lines, "info string "), 0) << ::testing::PrintToString(answer.lines);
      board_state board;
      board_from_fen(board, shown.c_str());
      const int move = parse_move_text(answer.bestmove.c_str(), board);
      EXPECT_TRUE(move != no_move && is_legal_move(board, move)) << answer.bestmove;
      uci_send(engine, "quit");
      EXPECT_EQ(uci_wait_exit(engine), 0);
    }
  }
}

// After the handshake whatever the engine says of its own accord is an info
// string: a bitbase path without the library, positions at the board's
// limits, unknown words echoed back cut at a character, never inside one.
TEST(gui_input, the_engines_own_lines_are_info_strings) {
  uci_process engine;
  ASSERT_TRUE(uci_start(engine));
  ASSERT_TRUE(uci_send(engine, "uci"));
  ASSERT_TRUE(uci_wait_for(engine, "uciok"));
  const std::string ascii_63(63, 'x');
  const char* const lines[] = {
      "setoption name Bitbases Path value /nonexistent/egbb/",
      "position fen 4k3/8/8/8/8/8/BBBBBBBB/BBK5 w - - 0 1",
      "position fen bbk5/bbbbbbbb/8/8/8/8/8/4K3 b - - 0 1",
      "position fen 4k3/pppppppp/p7/8/8/8/8/4K3 b - - 0 1",
  };
  for (const char* line : lines) ASSERT_TRUE(uci_send(engine, line));
  // 63 bytes, then a two-byte and a four-byte character across byte 64.
  ASSERT_TRUE(uci_send(engine, ascii_63 + "\xC3\xA9tail"));
  ASSERT_TRUE(uci_send(engine, ascii_63.substr(2) + "\xF0\x9F\x98\x80tail"));
  ASSERT_TRUE(uci_send(engine, "setoption name " + ascii_63 + "\xC3\xA9 value 1"));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_sync(engine, &seen));
  seen.pop_back();  // readyok
  for (const std::string& line : seen) EXPECT_TRUE(starts_with(line, "info string ")) << line;
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "info string EgbbProbe not Loaded!",
                      "info string bitbases not loaded from /nonexistent/egbb/",
                      "info string board_init_list(): illegal position",
                      "info string unknown command " + ascii_63,
                      "info string unknown command " + ascii_63.substr(2),
                      "info string unknown option " + ascii_63,
                  }));
  uci_send(engine, "quit");
  EXPECT_EQ(uci_wait_exit(engine), 0);
}

// A go keyword whose value is not a number is refused with one info string
// and dropped: the search runs by the rest of the line (here a depth), not
// as if the value were 0 (an instant depth-1 move).
TEST(gui_input, go_values_that_are_no_number_are_refused_and_dropped) {
  struct go_case {
    const char* line;
    int depth;  // the deepest iteration reported
  };
  const go_case cases[] = {
      {"go movetime abc depth 4", 4},
      {"go wtime abc btime abc depth 4", 4},
      {"go wtime 60000 btime abc depth 4", 4},
      {"go btime abc wtime 60000 winc abc binc abc movestogo abc depth 4", 4},
      {"go depth abc mate 2", 3},
      {"go mate abc depth 4", 4},
      {"go nodes abc depth 4", 4},
  };
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine, {"position startpos"}));
  for (const go_case& c : cases) {
    SCOPED_TRACE(c.line);
    const uci_search_answer answer = uci_search(engine, c.line);
    ASSERT_FALSE(answer.bestmove.empty());
    EXPECT_EQ(start_position_moves().count(answer.bestmove), 1u);
    EXPECT_EQ(count_prefix(answer.lines, "info string "), 1) << ::testing::PrintToString(answer.lines);
    EXPECT_TRUE(has_line(answer.lines, "info string parse_go(): missing argument"));
    EXPECT_GT(count_prefix(answer.lines, "info depth " + std::to_string(c.depth) + " "), 0);
    EXPECT_EQ(count_prefix(answer.lines, "info depth " + std::to_string(c.depth + 1) + " "), 0);
  }
  uci_send(engine, "quit");
  EXPECT_EQ(uci_wait_exit(engine), 0);
}

// A move list stops at the first move that is unreadable or illegal, and
// one info string names it; the moves before it stand.
TEST(gui_input, illegal_position_moves_are_named) {
  struct move_case {
    const char* line;
    const char* info;
    const char* bestmove;  // shows which side is to move where the list stopped
  };
  const move_case cases[] = {
      {"position startpos moves f2f3 e7e5 g2g4 e2e2 d8h4",
       "info string illegal move e2e2, the moves from it on are ignored", "d8h4"},
      {"position startpos moves f2f3 e7e5 g2g4 xyz", "info string illegal move xyz, the moves from it on are ignored",
       "d8h4"},
      {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1 moves a1a9",
       "info string illegal move a1a9, the moves from it on are ignored", "a1a8"},
  };
  for (const move_case& c : cases) {
    SCOPED_TRACE(c.line);
    uci_process engine;
    ASSERT_TRUE(uci_start_ready(engine));
    ASSERT_TRUE(uci_send(engine, c.line));
    std::vector<std::string> seen;
    ASSERT_TRUE(uci_sync(engine, &seen));
    EXPECT_EQ(seen, (std::vector<std::string>{c.info, "readyok"}));
    EXPECT_EQ(depth_3_move(engine), c.bestmove);
    EXPECT_EQ(uci_read_stderr(engine), "");
  }
}

// Unknown commands and option names are answered, and change nothing.
TEST(gui_input, unknown_commands_and_options_are_answered) {
  uci_process engine;
  ASSERT_TRUE(uci_start_ready(engine));
  for (const char* line : {"isredy", "setoption name Hashsize value 64", "setoption name MultiPV value 3"}) {
    ASSERT_TRUE(uci_send(engine, line));
  }
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_sync(engine, &seen));
  EXPECT_EQ(seen, (std::vector<std::string>{"info string unknown command isredy", "info string unknown option Hashsize",
                                            "readyok"}));
  ASSERT_TRUE(uci_send(engine, "uci"));
  seen.clear();
  ASSERT_TRUE(uci_wait_for(engine, "uciok", &seen));
  const std::string hash_line =
      std::string("option name Hash type spin default 16 min 4 max ") + (sizeof(void*) >= 8 ? "65536" : "1024");
  EXPECT_TRUE(has_line(seen, hash_line));
  EXPECT_TRUE(has_line(seen, "option name MultiPV type spin default 3 min 1 max 10"));
}

// A search far shorter than a second still reports its speed, and with
// several threads the speed is the nodes of all of them over the one clock
// the line shows (arithmetic on the reported figures, not a speed check).
TEST(gui_input, short_searches_report_nodes_per_second) {
  for (const char* threads : {"1", "4"}) {
    // No isready first: the set-up runs inside the go, and the workers
    // start well after the go line that starts the clock.
    uci_process engine;
    ASSERT_TRUE(uci_start(engine));
    const std::string thread_line = std::string("setoption name Threads value ") + threads;
    for (const char* line :
         {"setoption name OwnBook value false", thread_line.c_str(), "position startpos", "go depth 6"})
      ASSERT_TRUE(uci_send(engine, line));
    std::vector<std::string> seen;
    ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen));
    int with_speed = 0;
    for (const std::string& line : seen) {
      const std::size_t at = line.find(" nps ");
      const std::size_t time_at = line.find(" time ");
      if (line.rfind("info ", 0) != 0 || at == std::string::npos || time_at == std::string::npos) continue;
      const long long nps = std::stoll(line.substr(at + 5));
      EXPECT_GT(nps, 0) << line;
      ++with_speed;
      const long long time_ms = std::stoll(line.substr(time_at + 6));
      if (time_ms < 5) continue;  // a few milliseconds cannot be told apart in whole ones
      const double expected = static_cast<double>(info_nodes(line)) * 1000.0 / static_cast<double>(time_ms);
      EXPECT_LT(static_cast<double>(nps), 2 * expected) << threads << " threads: " << line;
      EXPECT_GT(static_cast<double>(nps), expected / 2) << threads << " threads: " << line;
    }
    EXPECT_GE(with_speed, 7) << threads;  // one per depth and the final line
  }
}
