// The bitbase library on its own, loaded the way the engine loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/make_move.h"
#include "board/movegen.h"

namespace {

using load_function = int (*)(char*, int, int);
using probe_function = int (*)(int, int, int, int, int, int, int, int, int);

// Lies far outside the scores expected below, which run from -5000 to 5000, so a refusal cannot
// pass for a draw's 0.
constexpr int no_answer = 99999;

// Interface piece codes.
constexpr int wq = 2, wr = 3, wb = 4, wn = 5, wp = 6;
// A black code is the white code plus 6, which the colour flip and probe_board rely on: wq 2 gives
// bq 8. A black bishop would be 10.
constexpr int bq = 8, br = 9, bn = 11, bp = 12;

// Counts from a1 = 0 along the ranks to h8 = 63: "f6" is 5 * 8 + 5 = 45. The name must be a
// lower-case file letter and a rank digit, as nothing is checked.
constexpr int sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// The two function pointers are looked up through handle and must not be called after it is
// closed.
struct egbb_library {
  void* handle = nullptr;
  load_function load = nullptr;
  probe_function probe = nullptr;
};

#ifdef VELMOR_EGBB_DIR
const char* const egbb_dir = VELMOR_EGBB_DIR;
#else
const char* const egbb_dir = nullptr;
#endif

class egbb_library_test : public ::testing::Test {
 protected:
  egbb_library lib;

  // A skip or a failed assertion here keeps the test body from running, but TearDown still runs.
  void SetUp() override {
    if (egbb_dir == nullptr)
      GTEST_SKIP() << "egbbso.so or its tables are not built here (no Gaviota probing library or tables)";
    // The file name is appended without a separator, so the configured directory must end in a
    // slash.
    std::string path = egbb_dir;
    path += "egbbso.so";
    lib.handle = dlopen(path.c_str(), RTLD_LAZY);
    ASSERT_NE(lib.handle, nullptr) << dlerror();
    // dlsym knows nothing of types: the aliases above must match the library's real signatures, or
    // the calls through them are undefined.
    lib.load = reinterpret_cast<load_function>(dlsym(lib.handle, "load_egbb_5men"));
    lib.probe = reinterpret_cast<probe_function>(dlsym(lib.handle, "probe_egbb_5men"));
    ASSERT_NE(lib.load, nullptr);
    ASSERT_NE(lib.probe, nullptr);
  }

  void TearDown() override {
    // The handle is still null after a skip or a failed dlopen, and dlclose needs a real one.
    if (lib.handle != nullptr) dlclose(lib.handle);
  }

  // Asks for a cache of 16777216 bytes. The result is ignored, since a load that failed shows up
  // as no_answer in the probes that follow.
  void load_tables() {
    std::string dir = egbb_dir;
    lib.load(dir.data(), 16 * 1048576, 1);
  }
};

// One probe with up to two men besides the kings; the third slot is passed as empty. Piece code 0
// marks an empty slot, and expected is from the side to move's view.
struct probe_case {
  const char* what;
  int side, white_king, black_king, piece1, square1, piece2, square2;
  int expected;
};

TEST_F(egbb_library_test, three_men_answer_with_sign_and_distance) {
  load_tables();
  // A win scores 5000 less the plies to mate and a loss -5000 plus them: mate in one is 4999,
  // already mated is -5000. Stalemate and a lost last piece are 0.
  const probe_case cases[] = {
      {"KQK mate in one", 0, sq("f6"), sq("h8"), wq, sq("a7"), 0, 0, 4999},
      {"KQK black mated", 1, sq("f6"), sq("h8"), wq, sq("g7"), 0, 0, -5000},
      {"KQK stalemate", 1, sq("f7"), sq("h8"), wq, sq("g6"), 0, 0, 0},
      {"KRK mate in one", 0, sq("g6"), sq("g8"), wr, sq("a1"), 0, 0, 4999},
      {"KRK black mated", 1, sq("g6"), sq("g8"), wr, sq("a8"), 0, 0, -5000},
      {"KRK black rook mates", 1, sq("g1"), sq("g3"), br, sq("a8"), 0, 0, 4999},
      {"KRK white mated", 0, sq("g1"), sq("g3"), br, sq("a1"), 0, 0, -5000},
      {"KRK rook hangs", 1, sq("h1"), sq("c2"), wr, sq("b2"), 0, 0, 0},
      {"KPK rook pawn", 0, sq("a1"), sq("a8"), wp, sq("a2"), 0, 0, 0},
      {"KPK black pawn rook pawn", 1, sq("h1"), sq("h8"), bp, sq("h7"), 0, 0, 0},
      {"KBK", 0, sq("e1"), sq("e8"), wb, sq("c1"), 0, 0, 0},
      {"KNK", 1, sq("e1"), sq("e8"), bn, sq("b8"), 0, 0, 0},
      {"KQK queen left en prise", 1, sq("h1"), sq("b3"), wq, sq("b2"), 0, 0, 0},
      {"bare kings", 0, sq("e1"), sq("e8"), 0, 0, 0, 0, 0},
      {"KQ v K, slots in other order", 1, sq("f6"), sq("h8"), 0, 0, wq, sq("g7"), -5000},
  };
  for (const probe_case& c : cases)
    EXPECT_EQ(lib.probe(c.side, c.white_king, c.black_king, c.piece1, c.square1, c.piece2, c.square2, 0, 0), c.expected)
        << c.what;
}

// A win for the side to move ends with its own move, a loss with the
// opponent's: the ply distance is odd for wins, even for losses. Colour
// flipping the position must give the same answer.
TEST_F(egbb_library_test, long_wins_keep_parity_and_colour_symmetry) {
  load_tables();
  struct win_case {
    const char* what;
    int side, white_king, black_king, piece, square;
    int sign;  // +1 side to move wins, -1 loses
  };
  const win_case cases[] = {
      {"KQK white to move", 0, sq("e1"), sq("e8"), wq, sq("d1"), 1},
      {"KQK black to move", 1, sq("e1"), sq("e8"), wq, sq("d1"), -1},
      {"KRK white to move", 0, sq("e1"), sq("e8"), wr, sq("h1"), 1},
      {"KRK black to move", 1, sq("e1"), sq("d5"), wr, sq("a1"), -1},
      {"KPK pawn runs", 0, sq("d6"), sq("a1"), wp, sq("c6"), 1},
      {"KPK king ahead", 1, sq("d6"), sq("d8"), wp, sq("d5"), -1},
  };
  // Mirrors the rank and keeps the file: e1 = 4 becomes 60 = e8.
  auto flip = [](int square) { return square ^ 56; };
  for (const win_case& c : cases) {
    int r = lib.probe(c.side, c.white_king, c.black_king, c.piece, c.square, 0, 0, 0, 0);
    // Must come before the score check: for a win, 99999 would pass as greater than 3000.
    ASSERT_NE(r, no_answer) << c.what;
    EXPECT_GT(c.sign * r, 3000) << c.what;
    // Undoes the score formula for both signs: a win of 4985 gives 15 plies, a loss of -4980 gives
    // 20.
    int plies = 5000 - c.sign * r;
    EXPECT_EQ(plies % 2, c.sign > 0 ? 1 : 0) << c.what << " plies " << plies;
    // The kings trade places as well as ranks, and the side changes with them, so the score stays
    // the same for the side to move. Adding 6 turns the piece black, which works because the cases
    // above all use white pieces.
    int flipped =
        lib.probe(1 - c.side, flip(c.black_king), flip(c.white_king), c.piece + 6, flip(c.square), 0, 0, 0, 0);
    EXPECT_EQ(flipped, r) << c.what << " colour flipped";
  }
}

TEST_F(egbb_library_test, more_men_than_the_tables_hold_give_no_answer) {
  load_tables();
  // Four men, then five: one more than the three-man positions answered above is already too many.
  EXPECT_EQ(lib.probe(0, sq("e1"), sq("e8"), wq, sq("d1"), br, sq("a8"), 0, 0), no_answer);
  EXPECT_EQ(lib.probe(1, sq("e1"), sq("e8"), wq, sq("d1"), wr, sq("a1"), bp, sq("h7")), no_answer);
}

TEST_F(egbb_library_test, impossible_or_malformed_arguments_give_no_answer) {
  load_tables();
  struct bad_case {
    const char* what;
    int args[9];
  };
  const int e1 = sq("e1"), e8 = sq("e8"), d1 = sq("d1");
  // The arguments stand in the probe's own order. In the last row the queen on d1 checks the king
  // on d8 along the open file with White to move, which no legal game can reach.
  const bad_case cases[] = {
      {"side 2", {2, e1, e8, wq, d1, 0, 0, 0, 0}},
      {"side -1", {-1, e1, e8, wq, d1, 0, 0, 0, 0}},
      {"white king off the board", {0, 64, e8, wq, d1, 0, 0, 0, 0}},
      {"black king negative", {0, e1, -1, wq, d1, 0, 0, 0, 0}},
      {"kings on one square", {0, e1, e1, wq, d1, 0, 0, 0, 0}},
      {"kings touching", {0, e1, sq("e2"), wq, d1, 0, 0, 0, 0}},
      {"piece on a king", {0, e1, e8, wq, e8, 0, 0, 0, 0}},
      {"two men on one square", {0, e1, e8, wq, d1, br, d1, 0, 0}},
      {"piece square 64", {0, e1, e8, wq, 64, 0, 0, 0, 0}},
      {"piece square huge", {0, e1, e8, wr, 1 << 30, 0, 0, 0, 0}},
      {"piece code 1", {0, e1, e8, 1, d1, 0, 0, 0, 0}},
      {"piece code 7", {0, e1, e8, 7, d1, 0, 0, 0, 0}},
      {"piece code 13", {0, e1, e8, 13, d1, 0, 0, 0, 0}},
      {"piece code negative", {0, e1, e8, -3, d1, 0, 0, 0, 0}},
      {"white pawn on rank 8", {0, e1, e8, wp, sq("a8"), 0, 0, 0, 0}},
      {"black pawn on rank 1", {1, e1, e8, bp, sq("h1"), 0, 0, 0, 0}},
      {"side not to move in check", {0, sq("a1"), sq("d8"), wq, d1, 0, 0, 0, 0}},
  };
  for (const bad_case& c : cases) {
    const int* a = c.args;
    EXPECT_EQ(lib.probe(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]), no_answer) << c.what;
  }
  // Squares of empty slots are never looked at.
  EXPECT_EQ(lib.probe(1, sq("f6"), sq("h8"), wq, sq("g7"), 0, -77, 0, 1000), -5000);
}

TEST_F(egbb_library_test, answers_only_after_loading_tables_it_can_find) {
  // Black is mated here, so loaded tables must say -5000 and no_answer can be read as no tables.
  const int f6 = sq("f6"), h8 = sq("h8"), g7 = sq("g7");
  // Holds after other tests in the same process only if closing the library in TearDown also
  // dropped the tables they loaded.
  EXPECT_EQ(lib.probe(1, f6, h8, wq, g7, 0, 0, 0, 0), no_answer) << "nothing loaded yet";

  lib.load(nullptr, 1048576, 1);
  EXPECT_EQ(lib.probe(1, f6, h8, wq, g7, 0, 0, 0, 0), no_answer) << "no directory";

  // A writable array, because load takes a plain char pointer; it is used again at the end.
  char missing[] = "/nonexistent/egbb/";
  lib.load(missing, 1048576, 1);
  EXPECT_EQ(lib.probe(1, f6, h8, wq, g7, 0, 0, 0, 0), no_answer) << "missing directory";

  std::string long_path(5000, 'x');
  lib.load(long_path.data(), 1048576, 1);
  EXPECT_EQ(lib.probe(1, f6, h8, wq, g7, 0, 0, 0, 0), no_answer) << "overlong directory";

  // Odd cache sizes and load modes still give working tables, and each
  // load replaces the previous one.
  std::string dir = egbb_dir;
  for (int cache : {-5, 0, 1, 1048576})
    for (int mode : {0, 1, 7}) {
      lib.load(dir.data(), cache, mode);
      EXPECT_EQ(lib.probe(1, f6, h8, wq, g7, 0, 0, 0, 0), -5000) << "cache " << cache << " mode " << mode;
    }
  // Cuts the last character, taken to be the slash. The probe then uses a different position,
  // expecting 4999, so a repeated -5000 would not pass.
  std::string no_slash = dir.substr(0, dir.size() - 1);
  lib.load(no_slash.data(), 1048576, 1);
  EXPECT_EQ(lib.probe(0, sq("f6"), h8, wq, sq("a7"), 0, 0, 0, 0), 4999) << "directory without trailing slash";

  // The load just before this one worked, so no_answer now shows that a failed load does not leave
  // the old tables in use.
  lib.load(missing, 1048576, 1);
  EXPECT_EQ(lib.probe(1, f6, h8, wq, g7, 0, 0, 0, 0), no_answer) << "reloading elsewhere drops the tables";
}

// The library's probe arguments for a board of at most five men.
int probe_board(const egbb_library& lib, const board_state& board) {
  // Kings stay -1 if the board lacks them, and unused slots keep code 0. Men beyond the third are
  // dropped without notice, hence the limit of five men.
  int white_king = -1, black_king = -1, piece[3] = {0, 0, 0}, square[3] = {0, 0, 0}, men = 0;
  for (int s = 0; s < 64; s++) {
    int code = board.occupant[sq64_to_sq[s]];
    if (code == 129) {
      white_king = s;
    } else if (code == 130) {
      black_king = s;
    } else if (code != 0 && men < 3) {
      // The mask strips the two low bits to leave the kind, and bit 2 marks black: code 66 has
      // kind 64, a rook, so 3 + 6 = 9, the black rook. A kind not listed counts as a pawn.
      int kind = code & 0xFC;
      int base = kind == 96 ? wq : kind == 64 ? wr : kind == 32 ? wb : kind == 16 ? wn : wp;
      piece[men] = base + ((code & 2) ? 6 : 0);
      square[men++] = s;
    }
  }
  return lib.probe(board.side_to_move, white_king, black_king, piece[0], square[0], piece[1], square[1], piece[2],
                   square[2]);
}

// Each answer must agree with the best answer among the position's moves: a
// win in d plies has a move to a loss in d - 1, a loss in d plies only moves
// to wins in d - 1 or less, a draw no move to a loss and at least one to a
// draw. This checks distances, both colours and every piece code at once,
// through captures (down to bare kings) and promotions.
TEST_F(egbb_library_test, answers_agree_with_the_answers_after_each_move) {
  load_tables();
  const char* fens[] = {
      "8/8/8/4k3/8/8/8/3QK3 w - - 0 1",  "8/8/8/4k3/8/8/8/3QK3 b - - 0 1",  "8/8/3k4/8/8/8/8/R3K3 w - - 0 1",
      "8/8/3k4/8/8/8/2R5/4K3 b - - 0 1", "8/8/8/8/8/2k5/1r6/K7 w - - 0 1",  "8/2k5/8/8/8/8/1q6/7K b - - 0 1",
      "8/8/8/3k4/8/8/4P3/4K3 w - - 0 1", "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", "8/8/8/8/8/2k5/p7/K7 w - - 0 1",
      "8/4k3/4p3/8/8/8/8/4K3 w - - 0 1", "8/1P6/8/8/8/8/k7/6K1 w - - 0 1",  "8/8/8/8/8/8/1pK5/k7 b - - 0 1",
      "8/8/8/8/8/8/1pK5/k7 w - - 0 1",   "k7/8/1K6/8/8/8/8/1N6 w - - 0 1",  "k7/2K5/8/8/8/8/8/4b3 w - - 0 1",
      "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",  "7k/8/6K1/8/8/8/8/6R1 b - - 0 1",
  };
  for (const char* fen : fens) {
    board_state board;
    board_from_fen(board, fen);
    int r = probe_board(lib, board);
    ASSERT_NE(r, no_answer) << fen;
    move_list moves;
    list_legal(board, moves);
    std::vector<int> replies;
    for (int i = 0; i < moves.count; i++) {
      undo_record undo;
      make_move(board, moves.moves[i], undo);
      int child = probe_board(lib, board);
      // The move is taken back before the assertion, so the next move in the list starts from the
      // original position.
      unmake_move(board, moves.moves[i], undo);
      ASSERT_NE(child, no_answer) << fen << " move " << i;
      // The child's score is from the opponent's view; negating it gives the mover's.
      replies.push_back(-child);
    }
    if (replies.empty()) {
      // Without a legal move the side is either stalemated, 0, or mated, -5000.
      EXPECT_TRUE(r == 0 || r == -5000) << fen << ": " << r;
      continue;
    }
    // The largest reply is the quickest win or, when all moves lose, the longest defence.
    int best = *std::max_element(replies.begin(), replies.end());
    // Scores move one step away from zero with each ply nearer to mate. A win of 4999 needs a
    // reply of 5000, the opponent being mated; a loss of -4998 has -4999 as its best reply, mate
    // in one for the opponent.
    if (r > 0)
      EXPECT_EQ(best, r + 1) << fen;
    else if (r < 0)
      EXPECT_EQ(best, r - 1) << fen;
    else
      EXPECT_EQ(best, 0) << fen;
  }
}

// Every search thread may probe at once; each must get the answer a lone
// probe gets.
TEST_F(egbb_library_test, concurrent_probes_agree_with_single_probes) {
  load_tables();
  struct position {
    int side, white_king, black_king, piece, square;
  };
  std::vector<position> positions;
  // Squares 8 to 53 keep pawns off the first and last ranks and all men off the kings' squares. 16
  // squares, 5 pieces and 2 sides make 160 positions. Some are impossible, such as a white rook on
  // g2 checking g8 with White to move; there the expected answer is simply no_answer.
  for (int square = 8; square < 56; square += 3)
    for (int piece : {wq, wr, wp, br, bp})
      for (int side : {0, 1}) positions.push_back({side, sq("b1"), sq("g8"), piece, square});
  // Filled before any thread starts, and only read afterwards.
  std::vector<int> expected;
  for (const position& p : positions)
    expected.push_back(lib.probe(p.side, p.white_king, p.black_king, p.piece, p.square, 0, 0, 0, 0));

  constexpr int thread_count = 4;
  // One counter per thread, sized beforehand, so the threads write to separate elements without a
  // lock.
  std::vector<int> mismatches(thread_count, 0);
  std::vector<std::thread> threads;
  // t is copied because the loop goes on changing it; the rest is captured by reference and
  // outlives the joins below.
  for (int t = 0; t < thread_count; t++)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; round++)
        for (std::size_t i = 0; i < positions.size(); i++) {
          // Since 7 and 160 share no factor, each round visits every position once. The offsets
          // make threads meet different positions at the same step: with i = 1 in round 0, thread
          // 0 probes 7 and thread 1 probes 20.
          std::size_t k = (i * 7 + t * 13 + round) % positions.size();
          const position& p = positions[k];
          if (lib.probe(p.side, p.white_king, p.black_king, p.piece, p.square, 0, 0, 0, 0) != expected[k])
            mismatches[t]++;
        }
    });
  // Joining first makes the counters final before they are read.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < thread_count; t++) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
