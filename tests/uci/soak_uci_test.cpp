// A long session as a careless GUI, a tournament manager and a bot author
// together would give it: two thousand short searches of games that go on,
// with options changed at random between them, refused input of every kind,
// and searches stopped, pondered on and hit. The engine must never exit,
// never hang, and answer every go with one bestmove that is legal where it
// stands. Labelled slow: it takes a few minutes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "support/uci_harness.h"
#include "support/uci_search.h"

namespace {

constexpr int soak_searches = 2000;
// A game ends here at the latest, so that positions of every phase come up.
constexpr int soak_game_plies = 160;

const std::string real_book = VELMOR_SOURCE_DIR "/../shared/data/books/performance.bin";

// Positions a game may start from besides the start position: middlegames,
// endings, promotions, ten bishops, Chess960-style castling rights.
const char* const soak_fens[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1",
    "8/P5k1/8/8/8/8/6Kp/8 w - - 0 1",
    "4k3/8/8/8/8/8/BBBBBBBB/BBK5 w - - 0 1",
    "bbk5/bbbbbbbb/8/8/8/8/8/4K3 b - - 0 1",
    "8/8/8/4k3/8/8/8/R3K3 w Q - 0 1",
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
};

// The game the engine should hold: where it started, the moves since, and
// the rules it was read by. Kept in step with the engine's own rules for
// what it accepts, so that a refused command leaves it as it was.
struct soak_game {
  std::string fen;  // "" for the start position
  std::vector<std::string> moves;
  bool chess960 = false;

  std::string command() const {
    std::string line = fen.empty() ? "position startpos" : "position fen " + fen;
    if (!moves.empty()) line += " moves";
    for (const std::string& m : moves) line += " " + m;
    return line;
  }

  // The board the game has reached.
  void board(board_state& b) const {
    board_from_fen(b, fen.empty() ? start_fen : fen.c_str(), chess960);
    for (const std::string& m : moves) {
      const int move = parse_move_text(m.c_str(), b);
      undo_record undo;
      make_move(b, move, undo);
    }
  }
};

struct soak_session {
  uci_process engine;
  std::mt19937 random;
  std::deque<std::string> recent;  // the last commands sent, for a failure's report
  soak_game game;
  bool ponder_option = false;
  int searches = 0;

  explicit soak_session(unsigned seed) : random(seed) {}

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  bool chance(int percent) { return pick(1, 100) <= percent; }

  std::string history() const {
    std::string text;
    for (const std::string& line : recent) text += "  " + line + "\n";
    return text;
  }

  bool send(const std::string& line) {
    recent.push_back(line);
    if (recent.size() > 40) recent.pop_front();
    return uci_send(engine, line);
  }

  void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  void set_position() { ASSERT_TRUE(send(game.command())); }

  // A fresh game under the rules in force.
  void new_game() {
    const bool chess960 = game.chess960;
    game = soak_game{};
    game.chess960 = chess960;
    if (chance(40)) game.fen = soak_fens[pick(0, static_cast<int>(std::size(soak_fens)) - 1)];
    if (chance(30)) send("ucinewgame");
  }

  // Step 1 between searches: an option changed, at random, to a value in or
  // out of its range.
  void change_options() {
    switch (pick(0, 13)) {
      case 0: ASSERT_TRUE(send("setoption name Hash value " + std::to_string(pick(0, 3) == 0 ? 1 : pick(4, 48)))); break;
      case 1: ASSERT_TRUE(send("setoption name Threads value " + std::to_string(pick(1, 4)))); break;
      case 2: ASSERT_TRUE(send("setoption name Number of Threads value " + std::to_string(pick(1, 4)))); break;
      case 3: ASSERT_TRUE(send("setoption name MultiPV value " + std::to_string(pick(1, 4)))); break;
      case 4: ASSERT_TRUE(send("setoption name Clear Hash")); break;
      case 5:
        ASSERT_TRUE(send("setoption name BookFile value " + (chance(70) ? real_book : std::string("/dev/stdin"))));
        ASSERT_TRUE(send(std::string("setoption name OwnBook value ") + (chance(50) ? "true" : "false")));
        break;
      case 6:
        ponder_option = chance(50);
        ASSERT_TRUE(send(std::string("setoption name Ponder value ") + (ponder_option ? "true" : "false")));
        break;
      case 7: ASSERT_TRUE(send("setoption name Move Overhead value " + std::to_string(pick(0, 2) * 25))); break;
      case 8: {
        static const char* const tuning[] = {"Futility Margin", "History Threshold", "King Safety", "Material",
                                             "NullMove Reduction", "Quiescence Check Plies", "Passed Pawns"};
        const char* name = tuning[pick(0, static_cast<int>(std::size(tuning)) - 1)];
        ASSERT_TRUE(send(std::string("setoption name ") + name + " value " + std::to_string(pick(-5, 450))));
        break;
      }
      case 9: {
        static const char* const modes[] = {"Always", "Fail High", "Never", "Sometimes"};
        ASSERT_TRUE(send(std::string("setoption name NullMove Pruning value ") + modes[pick(0, 3)]));
        break;
      }
      case 10:
        // A new rule set starts a new game: castling is written otherwise.
        game.chess960 = !game.chess960;
        ASSERT_TRUE(send(std::string("setoption name UCI_Chess960 value ") + (game.chess960 ? "true" : "false")));
        new_game();
        break;
      case 11:
        ASSERT_TRUE(send(std::string("setoption name UCI_LimitStrength value ") + (chance(30) ? "true" : "false")));
        ASSERT_TRUE(send("setoption name UCI_Elo value " + std::to_string(pick(700, 2800))));
        break;
      case 12:
        ASSERT_TRUE(send(std::string("setoption name Bitbases Path value ") + (chance(50) ? "/nonexistent/" : "c:/egbb/")));
        break;
      default: break;  // most searches follow one another unchanged
    }
  }

  // Step 2: input the engine refuses, and goes on from.
  void send_refusals() {
    switch (pick(0, 7)) {
      case 0: ASSERT_TRUE(send("position fen 8/8/8/8/8/8/8/KK5k w - - 0 1")); break;
      case 1: ASSERT_TRUE(send("position fen rnbqkbnr/pppppppp/8/8 w")); break;
      case 2: ASSERT_TRUE(send("setoption name No Such Option value 3")); break;
      case 3: ASSERT_TRUE(send("xyzzy \xC3\xA9t\xC3\xA9")); break;
      case 4: ASSERT_TRUE(send("position fen")); break;
      case 5: ASSERT_TRUE(send("stop")); break;
      default: break;
    }
  }

  // Step 3: one search of the game's position, and its bestmove judged.
  void search_once() {
    set_position();
    if (::testing::Test::HasFatalFailure()) return;
    std::string go;
    bool needs_stop = false, needs_ponderhit = false;
    switch (pick(0, 9)) {
      case 0: go = "go depth " + std::to_string(pick(1, 5)); break;
      case 1: go = "go nodes " + std::to_string(pick(1, 30000)); break;
      case 2: go = "go movetime " + std::to_string(pick(1, 40)); break;
      case 3: {
        const std::string clock = std::to_string(pick(10, 3000));
        go = "go wtime " + clock + " btime " + clock + " winc " + std::to_string(pick(0, 100)) + " binc 20";
        break;
      }
      case 4: go = "go infinite"; needs_stop = true; break;
      case 5:
        go = "go ponder wtime 2000 btime 2000";
        needs_ponderhit = true;
        break;
      case 6: go = "go ponder"; needs_stop = true; break;
      case 7: go = std::string("go ") + (chance(50) ? "movetime abc " : "nodes abc ") + "depth 3"; break;
      case 8: go = "go depth 4 searchmoves " + some_legal_moves(); break;
      default: go = "go wtime 1 btime 1"; break;
    }
    ASSERT_TRUE(send(go));
    if (needs_stop || needs_ponderhit) {
      pause_ms(pick(0, 15));
      if (chance(20)) send("isready");
      ASSERT_TRUE(send(needs_ponderhit && chance(70) ? "ponderhit" : "stop"));
    }
    std::vector<std::string> lines;
    ASSERT_TRUE(uci_wait_for(engine, "bestmove", &lines, 60000))
        << "no bestmove; status " << uci_wait_exit(engine, 1000) << ", stderr " << uci_read_stderr(engine)
        << "\nlast commands:\n"
        << history();
    ++searches;
    const std::string move = bestmove_word(lines.back());
    board_state board;
    game.board(board);
    const int engine_move = parse_move_text(move.c_str(), board);
    ASSERT_TRUE(engine_move != no_move && is_legal_move(board, engine_move))
        << "illegal bestmove " << lines.back() << " in " << game.command() << "\nlast commands:\n"
        << history();
    // The game goes on with the engine's move, up to its end.
    game.moves.push_back(move);
    game.board(board);
    move_list legal;
    list_legal(board, legal);
    if (legal.count == 0 || static_cast<int>(game.moves.size()) >= soak_game_plies || chance(2)) new_game();
  }

  // Up to three legal moves of the position, as searchmoves text.
  std::string some_legal_moves() {
    board_state board;
    game.board(board);
    move_list legal;
    list_legal(board, legal);
    std::string text;
    for (int i = 0; i < legal.count && i < 3; i++) {
      char move[8];
      board_move_text(board, legal.moves[pick(0, legal.count - 1)], move);
      text += std::string(move) + " ";
    }
    return text;
  }
};

TEST(soak_slow, DISABLED_two_thousand_searches_with_options_refusals_and_stops_between) {
  const char* seed_text = std::getenv("VELMOR_SOAK_SEED");
  const unsigned seed = seed_text != nullptr ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10)) : 20270102u;
  SCOPED_TRACE("VELMOR_SOAK_SEED=" + std::to_string(seed));
  soak_session session(seed);
  ASSERT_TRUE(uci_start(session.engine));
  ASSERT_TRUE(session.send("uci"));
  ASSERT_TRUE(uci_wait_for(session.engine, "uciok"));
  ASSERT_TRUE(session.send("setoption name Hash value 16"));
  ASSERT_TRUE(session.send("setoption name Move Overhead value 10"));
  while (session.searches < soak_searches) {
    SCOPED_TRACE("search " + std::to_string(session.searches));
    session.change_options();
    if (::testing::Test::HasFatalFailure()) return;
    session.send_refusals();
    if (::testing::Test::HasFatalFailure()) return;
    session.search_once();
    if (::testing::Test::HasFatalFailure()) return;
    if (session.searches % 100 == 0) {
      ASSERT_TRUE(session.send("isready"));
      ASSERT_TRUE(uci_wait_for(session.engine, "readyok", nullptr, 60000)) << session.history();
    }
  }
  ASSERT_TRUE(session.send("quit"));
  EXPECT_EQ(uci_wait_exit(session.engine), 0);
}

}  // namespace
