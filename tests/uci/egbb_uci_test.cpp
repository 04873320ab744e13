// The engine with the bitbase library loaded through "Bitbases Path": known
// wins reported and kept, a drawn ending searched to 0, reloading on
// setoption, and the engine playing on without the library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "support/uci_harness.h"
#include "support/uci_search.h"

namespace {

#ifdef VELMOR_EGBB_DIR
const char* const egbb_dir = VELMOR_EGBB_DIR;
#else
const char* const egbb_dir = nullptr;
#endif

// After a setoption; at start-up, before any command, the bare text.
constexpr const char* not_loaded = "info string EgbbProbe not Loaded!";

struct search_answer {
  std::vector<std::string> lines;
  std::string best_move;
  bool has_score = false;
  bool mate = false;
  int score = 0;  // centipawns, or moves to mate
};

// Plays go on the position and reads the last reported score and the move.
search_answer search(uci_process& engine, const std::string& fen, const std::string& command) {
  search_answer a;
  EXPECT_TRUE(uci_send(engine, "position fen " + fen));
  EXPECT_TRUE(uci_send(engine, command));
  EXPECT_TRUE(uci_wait_for(engine, "bestmove", &a.lines)) << fen;
  for (const std::string& line : a.lines) {
    std::size_t at = line.find(" score ");
    if (!starts_with(line, "info multipv 1 ") || at == std::string::npos) continue;
    a.has_score = true;
    a.mate = line.compare(at + 7, 5, "mate ") == 0;
    a.score = std::atoi(line.c_str() + at + (a.mate ? 12 : 10));
  }
  if (!a.lines.empty() && starts_with(a.lines.back(), "bestmove ")) {
    std::string rest = a.lines.back().substr(9);
    a.best_move = rest.substr(0, rest.find(' '));
  }
  return a;
}

// The lines the engine writes for one setoption, up to readyok.
std::vector<std::string> set_option(uci_process& engine, const std::string& name, const std::string& value) {
  std::vector<std::string> seen;
  EXPECT_TRUE(uci_send(engine, "setoption name " + name + " value " + value));
  EXPECT_TRUE(uci_send(engine, "isready"));
  EXPECT_TRUE(uci_wait_for(engine, "readyok", &seen));
  return seen;
}

bool mentions_not_loaded(const std::vector<std::string>& lines) {
  return std::find(lines.begin(), lines.end(), not_loaded) != lines.end();
}

// The library itself, for judging the engine's moves independently.
struct direct_library {
  void* handle = nullptr;
  int (*probe)(int, int, int, int, int, int, int, int, int) = nullptr;

  bool open() {
    std::string path = egbb_dir;
    path += "egbbso.so";
    handle = dlopen(path.c_str(), RTLD_LAZY);
    if (handle == nullptr) return false;
    auto load = reinterpret_cast<int (*)(char*, int, int)>(dlsym(handle, "load_egbb_5men"));
    probe = reinterpret_cast<decltype(probe)>(dlsym(handle, "probe_egbb_5men"));
    if (load == nullptr || probe == nullptr) return false;
    std::string dir = egbb_dir;
    load(dir.data(), 1048576, 1);
    return true;
  }
  ~direct_library() {
    if (handle != nullptr) dlclose(handle);
  }

  // The tables' score of the position after the move, for the side then to move.
  int score_after(const std::string& fen, const std::string& move) {
    board_state board;
    board_from_fen(board, fen.c_str());
    int mv = parse_move_text(move.c_str(), board);
    EXPECT_TRUE(mv != 0 && is_legal_move(board, mv)) << move << " in " << fen;
    if (mv == 0 || !is_legal_move(board, mv)) return 99999;
    undo_record undo;
    make_move(board, mv, undo);
    int white_king = -1, black_king = -1, piece[3] = {0, 0, 0}, square[3] = {0, 0, 0}, men = 0;
    for (int s = 0; s < 64; s++) {
      int code = board.occupant[sq64_to_sq[s]];
      if (code == 129)
        white_king = s;
      else if (code == 130)
        black_king = s;
      else if (code != 0 && men < 3) {
        int kind = code & 0xFC;
        int base = kind == 96 ? 2 : kind == 64 ? 3 : kind == 32 ? 4 : kind == 16 ? 5 : 6;
        piece[men] = base + ((code & 2) ? 6 : 0);
        square[men++] = s;
      }
    }
    return probe(board.side_to_move, white_king, black_king, piece[0], square[0], piece[1], square[1], piece[2],
                 square[2]);
  }
};

class egbb_uci_test : public ::testing::Test {
 protected:
  uci_process engine;

  void SetUp() override {
    if (egbb_dir == nullptr) GTEST_SKIP() << "egbbso.so or its tables are not built here";
    ASSERT_TRUE(uci_start(engine));
    ASSERT_TRUE(uci_send(engine, "isready"));
    ASSERT_TRUE(uci_wait_for(engine, "readyok"));  // past the start-up lines
  }
  void TearDown() override {
    if (engine.pid > 0) {
      uci_send(engine, "quit");
      uci_wait_exit(engine);
    }
  }
};

TEST_F(egbb_uci_test, known_wins_are_reported_and_kept) {
  EXPECT_FALSE(mentions_not_loaded(set_option(engine, "Bitbases Path", egbb_dir)));
  direct_library tables;
  ASSERT_TRUE(tables.open());
  struct win_case {
    const char* fen;
    int sign;  // +1 side to move wins, -1 it loses
  };
  const win_case cases[] = {
      {"8/8/8/4k3/8/8/8/3QK3 w - - 0 1", 1},  {"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", 1},
      {"7k/8/8/8/8/8/2r5/K7 b - - 0 1", 1},   {"8/8/3k4/8/8/8/8/R3K3 b - - 0 1", -1},
      {"8/2k5/8/8/8/8/1q6/7K w - - 0 1", -1},
  };
  for (const win_case& c : cases) {
    SCOPED_TRACE(c.fen);
    for (const char* command : {"go depth 3", "go depth 7"}) {
      search_answer a = search(engine, c.fen, command);
      ASSERT_TRUE(a.has_score) << command << ::testing::PrintToString(a.lines);
      if (a.mate) {
        EXPECT_GT(c.sign * a.score, 0) << command << " mate " << a.score;
      } else {
        EXPECT_GT(c.sign * a.score, 3000) << command << " cp " << a.score;
      }
      if (c.sign > 0) {
        EXPECT_LT(tables.score_after(c.fen, a.best_move), -3000) << command << " " << a.best_move;
      }
    }
  }
}

TEST_F(egbb_uci_test, drawn_pawn_ending_searches_to_zero) {
  set_option(engine, "Bitbases Path", egbb_dir);
  for (const char* fen :
       {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", "k7/8/8/8/8/8/P7/K7 w - - 0 1", "8/8/8/8/8/2k5/p7/K7 w - - 0 1"}) {
    search_answer a = search(engine, fen, "go depth 8");
    ASSERT_TRUE(a.has_score) << fen;
    EXPECT_FALSE(a.mate) << fen;
    EXPECT_EQ(a.score, 0) << fen;
  }
}

// The library is loaded again after each setoption of its path or cache
// size; a known-win score shows whether it is in use. Each search takes a
// fresh position so that no stored result of an earlier search answers it.
TEST_F(egbb_uci_test, setoption_reloads_the_library) {
  auto rook_win = [](int file) {
    return std::string("8/8/8/7k/8/8/8/") + std::to_string(file) + "RK" + std::to_string(6 - file) + " w - - 0 1";
  };
  EXPECT_FALSE(mentions_not_loaded(set_option(engine, "Bitbases Path", egbb_dir)));
  EXPECT_GT(search(engine, rook_win(1), "go depth 3").score, 3000);

  EXPECT_TRUE(mentions_not_loaded(set_option(engine, "Bitbases Path", "/nonexistent/egbb/")));
  search_answer without = search(engine, rook_win(2), "go depth 3");
  EXPECT_TRUE(without.mate || without.score < 3000) << without.score;

  EXPECT_TRUE(mentions_not_loaded(set_option(engine, "Bitbases Cache Size", "32")));
  EXPECT_FALSE(mentions_not_loaded(set_option(engine, "Bitbases Path", egbb_dir)));
  EXPECT_GT(search(engine, rook_win(3), "go depth 3").score, 3000);
  EXPECT_FALSE(mentions_not_loaded(set_option(engine, "Bitbases Cache Size", "64")));
  EXPECT_GT(search(engine, rook_win(4), "go depth 3").score, 3000);

  std::string no_slash(egbb_dir);
  no_slash.pop_back();
  EXPECT_TRUE(mentions_not_loaded(set_option(engine, "Bitbases Path", no_slash)))
      << "the path is joined without a separator";
}

// The library alone in a directory finds no tables there, and says so.
TEST_F(egbb_uci_test, the_library_without_its_tables_reports_none_found) {
  char pattern[] = "/tmp/velmor_egbb_alone_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string alone = std::string(pattern) + "/";
  ASSERT_EQ(std::system(("cp " + std::string(egbb_dir) + "egbbso.so " + alone).c_str()), 0);
  EXPECT_EQ(set_option(engine, "Bitbases Path", alone),
            (std::vector<std::string>{"info string bitbases loaded from " + alone +
                                          ", but the library found no tables there",
                                      "readyok"}));
  EXPECT_EQ(set_option(engine, "Bitbases Path", egbb_dir),
            (std::vector<std::string>{"info string bitbases loaded from " + std::string(egbb_dir), "readyok"}));
  std::system(("rm -rf " + alone).c_str());
}

// Without the library the engine says so at start-up and searches these
// endings itself.
TEST(egbb_uci_absent, engine_plays_on_without_the_library) {
  uci_process engine;
  ASSERT_TRUE(uci_start(engine));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_send(engine, "isready"));
  ASSERT_TRUE(uci_wait_for(engine, "readyok", &seen));
  EXPECT_TRUE(has_line(seen, "EgbbProbe not Loaded!")) << ::testing::PrintToString(seen);
  for (const char* fen :
       {"8/8/8/4k3/8/8/8/3QK3 w - - 0 1", "8/8/8/4k3/8/8/8/R3K3 w - - 0 1", "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"}) {
    search_answer a = search(engine, fen, "go depth 5");
    board_state board;
    board_from_fen(board, fen);
    int mv = parse_move_text(a.best_move.c_str(), board);
    EXPECT_TRUE(mv != 0 && is_legal_move(board, mv)) << fen << " " << a.best_move;
  }
  uci_send(engine, "quit");
  EXPECT_EQ(uci_wait_exit(engine), 0);
}

}  // namespace
