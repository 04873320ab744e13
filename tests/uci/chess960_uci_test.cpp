// Chess960 as a GUI plays it: the UCI_Chess960 option, castling read and
// written as the king taking its own rook while it is set and as the king's
// two-square step while it is not, and whole games the engine plays against
// itself from Chess960 starts, each move checked by a referee board here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "support/uci_search.h"

namespace {

// Sets the position, searches to the depth and returns the best move; the
// last principal variation must begin with it. Lines end in CR LF, as some
// GUIs send them.
std::string best_move(uci_process& engine, const std::string& position, int depth) {
  EXPECT_TRUE(uci_send_raw(engine, position + "\r\n"));
  EXPECT_TRUE(uci_send_raw(engine, "go depth " + std::to_string(depth) + "\r\n"));
  std::vector<std::string> seen;
  EXPECT_TRUE(uci_wait_for(engine, "bestmove ", &seen)) << position;
  if (seen.empty()) return "";
  const std::string move = bestmove_word(seen.back());
  for (auto line = seen.rbegin(); line != seen.rend(); ++line) {
    const std::size_t pv = line->find(" pv ");
    if (pv == std::string::npos) continue;
    EXPECT_EQ(line->substr(pv + 4, move.size()), move) << *line;
    break;
  }
  return move;
}

// White mates at once only by castling: with the king on g1 (king stays,
// rook h1 to f1), and with the classic squares (the king then covers g2).
const char* const mate_by_castling_960 = "4rkr1/4p1p1/8/8/8/8/8/6KR w H - 0 1";
const char* const mate_by_castling = "8/8/8/1B6/4ppp1/4pkp1/8/4K2R w K - 0 1";
}  // namespace

TEST(chess960_uci, the_option_is_listed_as_a_check_box_off_by_default) {
  std::vector<std::string> lines = uci_run_script("uci\r\nquit\r\n");
  bool listed = false;
  for (const std::string& line : lines) listed |= line == "option name UCI_Chess960 type check default false";
  EXPECT_TRUE(listed);
}

TEST(chess960_uci, castling_is_written_in_the_form_of_the_mode) {
  struct row {
    bool chess960;
    const char* fen;
    const char* best;
  };
  const row rows[] = {
      {true, mate_by_castling_960, "g1h1"},
      {true, mate_by_castling, "e1h1"},
      {false, mate_by_castling, "e1g1"},
  };
  for (const row& r : rows) {
    uci_process engine;
    ASSERT_TRUE(
        uci_start_ready(engine, {std::string("setoption name UCI_Chess960 value ") + (r.chess960 ? "true" : "false")}));
    EXPECT_EQ(best_move(engine, std::string("position fen ") + r.fen, 3), r.best) << r.fen;
    uci_send(engine, "quit");
    EXPECT_EQ(uci_wait_exit(engine), 0);
    EXPECT_FALSE(sanitizer_reported(engine));
  }
}

TEST(chess960_uci, castling_is_read_in_the_form_of_the_mode) {
  // A castling move read as one mates: the engine has no move to answer
  // with. A move text read as no move ends the list, and white still mates.
  struct row {
    bool chess960;
    std::string position;
    const char* best;
  };
  const row rows[] = {
      {true, std::string("position fen ") + mate_by_castling_960 + " moves g1h1", "0000"},
      {true, std::string("position fen ") + mate_by_castling + " moves e1h1", "0000"},
      {true, std::string("position fen ") + mate_by_castling + " moves e1g1", "e1h1"},  // the king's two steps
      {false, std::string("position fen ") + mate_by_castling + " moves e1g1", "0000"},
      {false, std::string("position fen ") + mate_by_castling + " moves e1h1", "e1g1"},
  };
  for (const row& r : rows) {
    uci_process engine;
    ASSERT_TRUE(
        uci_start_ready(engine, {std::string("setoption name UCI_Chess960 value ") + (r.chess960 ? "true" : "false")}));
    EXPECT_EQ(best_move(engine, r.position, 2), r.best) << r.position;
    uci_send(engine, "quit");
    EXPECT_EQ(uci_wait_exit(engine), 0);
  }
}

TEST(chess960_uci, searchmoves_names_castling_in_the_form_of_the_mode) {
  // Only the castling move listed: the search keeps it among the root
  // moves only when the text is read as castling.
  struct row {
    bool chess960;
    const char* castle;
  };
  for (const row& r : {row{true, "e1h1"}, row{false, "e1g1"}}) {
    uci_process engine;
    ASSERT_TRUE(
        uci_start_ready(engine, {std::string("setoption name UCI_Chess960 value ") + (r.chess960 ? "true" : "false")}));
    ASSERT_TRUE(uci_send_raw(engine, "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6\r\n"));
    ASSERT_TRUE(uci_send_raw(engine, std::string("go depth 3 searchmoves ") + r.castle + "\r\n"));
    std::vector<std::string> seen;
    ASSERT_TRUE(uci_wait_for(engine, "bestmove ", &seen));
    EXPECT_EQ(bestmove_word(seen.back()), r.castle);
    uci_send(engine, "quit");
    EXPECT_EQ(uci_wait_exit(engine), 0);
  }
}

// The engine plays both sides of Chess960 games through its pipes, as a
// tournament manager drives it; a referee board here checks every move
// against its own legal list and ends the game by the rules.
TEST(chess960_uci, self_played_games_from_chess960_starts_end_without_an_illegal_move) {
  // Starts in which these games castle: the king staying put, the rook
  // staying put with the king crossing it, the king landing on its rook.
  const char* const starts[] = {
      "nrkbbqrn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBQRN w GBgb - 0 1",
      "bnrbkrqn/pppppppp/8/8/8/8/PPPPPPPP/BNRBKRQN w FCfc - 0 1",
      "rbbnknrq/pppppppp/8/8/8/8/PPPPPPPP/RBBNKNRQ w GAga - 0 1",
  };

  constexpr int ply_limit = 160;
  int castles = 0;
  for (const char* start : starts) {
    uci_process engine;
    ASSERT_TRUE(uci_start_ready(engine, {"setoption name UCI_Chess960 value true", "ucinewgame"}));
    std::unique_ptr<board_state> referee(new board_state());
    board_from_fen(*referee, start, true);
    std::string moves;
    for (int ply = 0; ply < ply_limit; ++ply) {
      move_list legal;
      list_legal(*referee, legal);
      const bool over = legal.count == 0 || referee->halfmove_clock >= 100 || is_repetition(*referee);
      const std::string position = std::string("position fen ") + start + (moves.empty() ? "" : " moves" + moves);
      const std::string move = best_move(engine, position, 3);
      if (legal.count == 0) {
        EXPECT_EQ(move, "0000") << position;
        break;
      }
      if (over) break;
      const int mv = parse_move_text(move.c_str(), *referee);
      bool found = false;
      for (int i = 0; i < legal.count; ++i) found |= legal.moves[i] == mv;
      ASSERT_TRUE(found) << position << " bestmove " << move;
      char text[8];
      board_move_text(*referee, mv, text);
      ASSERT_EQ(move, text) << position;
      if (mv_is_castle(mv)) ++castles;
      undo_record undo;
      make_move(*referee, mv, undo);
      moves += " " + move;
    }
    uci_send(engine, "quit");
    EXPECT_EQ(uci_wait_exit(engine), 0);
    EXPECT_FALSE(sanitizer_reported(engine));
  }
  EXPECT_GT(castles, 0);
}

TEST(chess960_uci, tools_take_chess960_fens_in_every_form_and_write_king_takes_rook) {
  // One position in Shredder-FEN, X-FEN and KQkq: the same perft, castling
  // printed as the king taking its rook.
  const char* const forms[] = {
      "1r2k1r1/1p4p1/8/8/8/8/1P4P1/1R2K1R1 w GBgb - 0 1",
      "1r2k1r1/1p4p1/8/8/8/8/1P4P1/1R2K1R1 w KQkq - 0 1",
      "1r2k1r1/1p4p1/8/8/8/8/1P4P1/1R2K1R1 w GQgq - 0 1",
  };
  std::vector<std::string> first;
  for (const char* fen : forms) {
    int status = -1;
    std::vector<std::string> lines = uci_run_script("", &status, nullptr, {"perft", "2", fen});
    EXPECT_EQ(status, 0) << fen;
    int castles = 0;
    for (const std::string& line : lines) castles += line.rfind("e1g1: ", 0) == 0 || line.rfind("e1b1: ", 0) == 0;
    EXPECT_EQ(castles, 2) << fen;
    if (first.empty()) first = lines;
    EXPECT_EQ(lines, first) << fen;
  }
  int status = -1;
  std::vector<std::string> lines = uci_run_script("", &status, nullptr, {"eval", forms[0]});
  EXPECT_EQ(status, 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("eval ", 0), 0u) << lines.back();
}
