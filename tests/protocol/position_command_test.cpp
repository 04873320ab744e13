// The position command: start position or FEN, the moves after it played
// while each is legal, and a key stack that stays in bounds however long
// the game.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/keys.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "protocol/position_command.h"
#include "support/board_helpers.h"
#include "support/uci_harness.h"

namespace {
// Runs the command on a fresh board of its own.
board_state& position(const std::string& command) {
  static std::unique_ptr<board_state> board(new board_state());
  std::vector<char> line(command.begin(), command.end());
  line.push_back(0);
  handle_position(*board, line.data());
  return *board;
}

// The start position (or fen) with the moves played one by one.
board_state& played(const std::vector<std::string>& moves, const char* fen = start_fen) {
  board_state& b = test_board(fen);
  for (const std::string& text : moves) {
    const int mv = legal_move(b, text);
    EXPECT_NE(mv, no_move) << text;
    if (mv == no_move) break;
    undo_record undo;
    make_move(b, mv, undo);
  }
  return b;
}

std::string repeated(const std::string& unit, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += unit;
  return s;
}
}  // namespace

TEST(position_command, start_position_with_and_without_the_word) {
  struct row {
    const char* command;
    std::vector<std::string> moves;
  };
  const row rows[] = {
      {"position startpos", {}},
      {"position startpos moves e2e4 e7e5", {"e2e4", "e7e5"}},
      {"position moves e2e4 e7e5", {"e2e4", "e7e5"}},
      {"position anything at all moves g1f3", {"g1f3"}},
      {"position startpos moves e2e4  e7e5 ", {"e2e4", "e7e5"}},
      {"position startpos moves", {}},
  };
  for (const row& r : rows) {
    board_state& b = position(r.command);
    EXPECT_EQ(board_difference(b, played(r.moves)), "") << r.command;
  }
}

TEST(position_command, fen_with_and_without_moves) {
  const char* fen = "r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1";
  EXPECT_EQ(board_difference(position(std::string("position fen ") + fen), test_board(fen)), "");
  board_state& b = position(std::string("position fen ") + fen + " moves e5d6 e8g8 b7b8q f8b8 e1g1");
  EXPECT_EQ(board_difference(b, played({"e5d6", "e8g8", "b7b8q", "f8b8", "e1g1"}, fen)), "");
  EXPECT_EQ(b.castle_rights, 0);
  EXPECT_EQ(b.occupant[sq_f1], white_rook);
  EXPECT_EQ(b.hash_key, full_hash(b));
}

TEST(position_command, moves_stop_at_the_first_text_that_is_not_a_legal_move) {
  struct row {
    const char* command;
    std::vector<std::string> moves;
  };
  const row rows[] = {
      {"position startpos moves e2e4 e2e4 d7d5", {"e2e4"}},  // no pawn on e2 any more
      {"position startpos moves e2e4 zz d7d5", {"e2e4"}},    // not move text
      {"position startpos moves e7e5 e2e4", {}},             // the wrong side's move
      {"position startpos moves e1g1", {}},                  // castling through men
      {"position startpos moves e2e5", {}},                  // no such pawn step
      {"position startpos moves g1f3 g8f6 f3e5 f6e4 e5f7 e4f2 f7d8q",
       {"g1f3", "g8f6", "f3e5", "f6e4", "e5f7", "e4f2"}},               // a knight cannot promote
      {"position fen 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 moves b7b8", {}},  // promotion letter missing
      {"position startpos moves e2e4\r", {}},                           // the carriage return is part of the text
  };
  for (const row& r : rows) {
    const char* fen = std::strstr(r.command, "fen ") ? "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1" : start_fen;
    board_state& b = position(r.command);
    EXPECT_EQ(board_difference(b, played(r.moves, fen)), "") << r.command;
    EXPECT_EQ(board_inconsistency(b), "") << r.command;
  }
}

TEST(position_command, long_games_keep_the_key_stack_in_bounds) {
  // Twelve thousand reversible plies: the clock keeps counting, the stack is
  // trimmed to what the draw tests can still compare, and the repetition is
  // still seen.
  const std::string shuffle = " g1f3 g8f6 f3g1 f6g8";
  board_state& b = position("position startpos moves" + repeated(shuffle, 3000));
  EXPECT_EQ(b.halfmove_clock, 12000);
  EXPECT_LE(b.history_size, root_history_limit);
  EXPECT_GE(b.history_size, 4);
  EXPECT_TRUE(is_repetition(b));
  EXPECT_TRUE(is_fifty_move_draw(b));
  EXPECT_EQ(b.hash_key, test_board(start_fen).hash_key);

  // With a pawn move now and then the stack holds only the keys since the
  // last one, and every answer is the one the full history gives.
  std::string game = "position startpos moves";
  game += " a2a3 a7a6" + repeated(shuffle, 1200) + " e2e3" + repeated(" g8f6 g1f3 f6g8 f3g1", 10);
  board_state& c = position(game);
  EXPECT_EQ(c.halfmove_clock, 40);
  EXPECT_LE(c.history_size, root_history_limit);
  EXPECT_GE(c.history_size, 40);
  EXPECT_TRUE(is_repetition(c));
  EXPECT_FALSE(is_fifty_move_draw(c));
  EXPECT_EQ(board_inconsistency(c), "");
  // Room for the search above the root.
  for (int ply = 0; ply < 256; ++ply) {
    null_undo nu;
    make_null(c, nu);
  }
  EXPECT_LE(c.history_size, key_history_size);
}

TEST(position_command, through_the_engine) {
  int status = -1;
  std::string errors;
  std::vector<std::string> lines = uci_run_script(
      "position startpos\nposition moves e2e4 e7e5\nposition startpos moves e2e4 e2e4 g8f6\n"
      "position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1\nposition fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1g1 e8d8\n"
      "isready\n",
      &status, &errors);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors, "");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "readyok");

  // A very long list (the line buffer holds 65536 bytes) with a capture
  // and pawn moves mixed in.
  std::string game = "position startpos moves e2e4 d7d5 e4d5 d8d5";
  game += repeated(" g1f3 g8f6 f3g1 f6g8", 3000);
  ASSERT_LT(game.size(), 65535u);
  lines = uci_run_script(game + "\nisready\n", &status, &errors);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors, "");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "readyok");

  // A bad FEN or an impossible position is refused with its message as an
  // info string; the engine goes on.
  lines = uci_run_script("position fen 8/8/8/8/8/8/8/K6k x - - 0 1\nisready\n", &status, &errors);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors, "");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "info string board_from_fen(): bad FEN (pos=18)");
  EXPECT_EQ(lines.back(), "readyok");
  lines = uci_run_script("position fen 8/8/8/8/8/8/8/KK5k w - - 0 1 moves a1a2\nisready\n", &status, &errors);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors, "");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "info string board_init_list(): illegal position");
}

// The engine searches the position the command reached: positions with one
// legal move, or a mate in one, make the played moves visible in bestmove.
TEST(position_command, the_engine_searches_the_position_reached) {
  struct row {
    std::string command;
    std::string bestmove;
  };
  const std::string shuffle = " a1a2 h8h7 a2a1 h7h8";
  const row rows[] = {
      {"position fen 7k/8/8/8/8/8/6r1/K7 w - - 0 1", "bestmove a1b1"},
      {"position fen 7k/8/8/8/8/8/8/K5R1 w - - 0 1 moves g1g7", "bestmove h8g7"},
      {"position startpos moves f2f3 e7e5 g2g4", "bestmove d8h4"},
      {"position moves f2f3 e7e5 g2g4", "bestmove d8h4"},
      // The list ends at the illegal e2e2: the mate after it is not played.
      {"position startpos moves f2f3 e7e5 g2g4 e2e2 d8h4", "bestmove d8h4"},
      // Twelve thousand plies, then the only move.
      {"position fen 7k/8/8/8/8/8/8/K5R1 w - - 0 1 moves" + repeated(shuffle, 3000) + " g1g7", "bestmove h8g7"},
  };
  for (const row& r : rows) {
    int status = -1;
    std::string errors;
    std::vector<std::string> lines = uci_run_script(
        "setoption name OwnBook value false\n" + r.command + "\ngo depth 3\nisready\n", &status, &errors);
    EXPECT_EQ(status, 0) << r.command.substr(0, 80);
    EXPECT_EQ(errors, "");
    bool found = false;
    for (const std::string& l : lines) found |= l.rfind(r.bestmove, 0) == 0;
    EXPECT_TRUE(found) << r.command.substr(0, 80) << "\n" << (lines.empty() ? "" : lines.back());
  }
}
