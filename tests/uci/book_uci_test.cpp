// The opening book as a GUI meets it: go answered from the book without a
// search, the book's castling and promotion entries played, the book
// reopened on setoption, and the real book's moves checked against the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "support/book_files.h"
#include "support/uci_harness.h"
#include "support/uci_search.h"

namespace {

// Drives the engine over its UCI pipes with small books written for the test at hand, and tells a
// book answer from a search by the lines that come before bestmove. The fixture's book() writes
// the entries and start() points a new engine at them; go() then collects one answer, and
// expect_book_answer or expect_searched judges it. The sign that decides is the prefix "info depth
// ", which a search prints and a book answer does not. The tests on the real book take their
// expected moves straight from its file through real_book_moves, so engine and file are compared
// independently.
constexpr std::uint64_t start_key = 0x463B96181691FC9CULL;
const std::string real_book = VELMOR_SOURCE_DIR "/../shared/data/books/performance.bin";

// The size check has to come first: with a tail longer than the line the unsigned subtraction
// would wrap, and compare would throw for a start beyond the end.
bool ends_with(const std::string& line, const std::string& tail) {
  return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
}

int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return starts_with(l, prefix); }));
}

// The key the book format gives the position after the moves.
std::uint64_t key_after(const char* fen, const std::vector<std::string>& moves) {
  // The board's own hash key serves as the book key, so an entry made with this key is found only
  // if the engine arrives at the same key for the position. Each move is parsed against the board
  // as it stands after the moves before it, so they must be given in playing order. The undo
  // records are dropped because nothing is taken back.
  board_state board;
  board_from_fen(board, fen);
  for (const std::string& m : moves) {
    undo_record undo;
    make_move(board, parse_move_text(m.c_str(), board), undo);
  }
  return board.hash_key;
}

std::uint64_t key_of(const char* fen) { return key_after(fen, {}); }

// The lines leave out the "info string book " notices, which go() removes. With no line received,
// best stays empty and the checks on it fail instead of reading past the end.
struct go_result {
  std::vector<std::string> lines;  // from the go command to bestmove, both included
  std::string best;                // the bestmove line
};

go_result go(uci_process& engine, const std::string& position,
             const std::string& command = "go wtime 60000 btime 60000") {
  go_result result;
  EXPECT_TRUE(uci_send(engine, position));
  EXPECT_TRUE(uci_send(engine, command));
  // Waiting stops at the bestmove line, which makes it the last one collected; best relies on that
  // below.
  EXPECT_TRUE(uci_wait_for(engine, "bestmove", &result.lines)) << position;
  // What a setoption before the go said about the book is not the answer.
  result.lines.erase(std::remove_if(result.lines.begin(), result.lines.end(),
                                    [](const std::string& l) { return starts_with(l, "info string book "); }),
                     result.lines.end());
  if (!result.lines.empty()) result.best = result.lines.back();
  return result;
}

// A book answer is one variation line, the two statistics lines with no
// node searched, and bestmove without a ponder move.
void expect_book_answer(const go_result& r, const std::string& move) {
  ASSERT_EQ(r.lines.size(), 4u) << ::testing::PrintToString(r.lines);
  EXPECT_TRUE(starts_with(r.lines[0], "info multipv 1 depth 1 ")) << r.lines[0];
  EXPECT_NE(r.lines[0].find(" score cp 1 "), std::string::npos) << r.lines[0];
  EXPECT_TRUE(ends_with(r.lines[0], " nodes 0 pv " + move)) << r.lines[0];
  EXPECT_TRUE(starts_with(r.lines[1], "info time ")) << r.lines[1];
  EXPECT_NE(r.lines[1].find(" nodes 0 nps 0 "), std::string::npos) << r.lines[1];
  EXPECT_TRUE(starts_with(r.lines[2], "info hashfull ")) << r.lines[2];
  // Comparing the whole line is what excludes a ponder move: "bestmove e2e4 ponder e7e5" would not
  // match.
  EXPECT_EQ(r.best, "bestmove " + move);
}

void expect_searched(const go_result& r) {
  EXPECT_GT(count_prefix(r.lines, "info depth "), 0) << ::testing::PrintToString(r.lines);
  EXPECT_TRUE(starts_with(r.best, "bestmove ")) << r.best;
}

class book_uci_test : public ::testing::Test {
 protected:
  std::vector<std::string> paths;
  uci_process engine;

  // A book file under the temporary directory; returns its file name.
  std::string book(const std::string& name, std::vector<book_record> entries) {
    // Entries go into the file in ascending key order, as the book format requires, so tests may
    // list them in any order. The vector is taken by value, and the sort leaves the caller's list
    // alone.
    std::sort(entries.begin(), entries.end(), [](const book_record& a, const book_record& b) { return a.key < b.key; });
    paths.push_back(write_book_file(name, entries));
    // The bare file name is enough because start() runs the engine in the temporary directory, and
    // a relative name is resolved there.
    return paths.back().substr(paths.back().find_last_of('/') + 1);
  }

  void start(const std::string& book_name) {
    ASSERT_TRUE(uci_start(engine, {}, ::testing::TempDir()));
    ASSERT_TRUE(uci_send(engine, "setoption name BookFile value " + book_name));
    ASSERT_TRUE(uci_send(engine, "isready"));
    ASSERT_TRUE(uci_wait_for(engine, "readyok"));
  }

  // Runs after a failed assertion too. The engine is asked to quit and waited for before its book
  // files are deleted, so no file disappears under a running process. A path that a test has
  // already removed does no harm here, as the result of remove is ignored.
  void TearDown() override {
    uci_send(engine, "quit");
    uci_wait_exit(engine);
    for (const std::string& p : paths) std::remove(p.c_str());
  }
};

TEST_F(book_uci_test, book_move_is_answered_without_search) {
  // start_key is the key of the initial position, so "position startpos" hits this single entry.
  // The three go commands differ in their limits: clock, move time and depth must all give way to
  // the book.
  start(book("single", {{start_key, book_move_code("e2e4"), 1}}));
  expect_book_answer(go(engine, "position startpos"), "e2e4");
  expect_book_answer(go(engine, "position startpos", "go movetime 50"), "e2e4");
  expect_book_answer(go(engine, "position startpos", "go depth 3"), "e2e4");
  EXPECT_EQ(uci_read_stderr(engine), "");
}

TEST_F(book_uci_test, the_book_is_left_alone_for_ponder_infinite_and_ownbook_false) {
  start(book("alone", {{start_key, book_move_code("a2a3"), 1}}));
  for (const char* command : {"go infinite", "go ponder wtime 60000 btime 60000"}) {
    ASSERT_TRUE(uci_send(engine, "position startpos"));
    ASSERT_TRUE(uci_send(engine, command));
    // Only a search reports depths; the book would have answered at once.
    std::vector<std::string> seen;
    ASSERT_TRUE(uci_wait_for(engine, "info depth 2", &seen)) << command;
    // Neither an infinite nor a ponder search ends by itself, so bestmove comes only after this
    // stop.
    ASSERT_TRUE(uci_send(engine, "stop"));
    ASSERT_TRUE(uci_wait_for(engine, "bestmove", &seen)) << command;
  }
  ASSERT_TRUE(uci_send(engine, "setoption name OwnBook value false"));
  expect_searched(go(engine, "position startpos", "go depth 2"));
  // The same command now gets the book move, which proves that the entry was playable all along
  // and that the searches above came from the mode, not from a missing book.
  ASSERT_TRUE(uci_send(engine, "setoption name OwnBook value true"));
  expect_book_answer(go(engine, "position startpos", "go depth 2"), "a2a3");
}

TEST_F(book_uci_test, the_book_is_left_alone_in_chess960_mode) {
  // Its keys and moves are standard chess: a Chess960 game never asks it,
  // not even in a position it holds.
  start(book("chess960", {{start_key, book_move_code("a2a3"), 1}}));
  ASSERT_TRUE(uci_send(engine, "setoption name UCI_Chess960 value true"));
  expect_searched(go(engine, "position startpos", "go depth 2"));
  // Back in standard mode the same entry answers again, so the search above was due to the option
  // alone.
  ASSERT_TRUE(uci_send(engine, "setoption name UCI_Chess960 value false"));
  expect_book_answer(go(engine, "position startpos", "go depth 2"), "a2a3");
}

TEST_F(book_uci_test, positions_outside_the_book_or_unplayable_entries_are_searched) {
  const char* after_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
  // One go for each way to miss: e2e5 is stored for the start position but is not legal there,
  // e7e5 is legal but has weight 0, and the position after d2d4 has no entry. The go commands
  // carry a depth because a search must end them.
  start(book("outside", {{start_key, book_move_code("e2e5"), 1}, {key_of(after_e4), book_move_code("e7e5"), 0}}));
  expect_searched(go(engine, "position startpos", "go depth 2"));
  expect_searched(go(engine, "position startpos moves e2e4", "go depth 2"));
  expect_searched(go(engine, "position startpos moves d2d4", "go depth 2"));
}

TEST_F(book_uci_test, castling_promotion_and_en_passant_entries_are_played) {
  const char* castle_fen = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
  const char* black_castle_fen = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1";
  const char* promote_fen = "4k3/P7/8/8/8/8/8/4K3 w - - 0 1";
  const char* black_promote_fen = "4K3/8/8/8/8/8/1p6/R3k3 b - - 0 1";
  const char* ep_fen = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3";
  // Castling is stored as the king moving onto its own rook, e1h1 and e8a8, while the answers
  // expected below are e1g1 and e8c8. The promotions are to a knight and a rook, so an engine that
  // fell back on a queen would be caught. The en passant key is written out as a number, not
  // computed with key_of, and both the move list and the FEN below must lead to it.
  start(book("special", {
                            {key_of(castle_fen), book_move_code("e1h1"), 1},
                            {key_of(black_castle_fen), book_move_code("e8a8"), 1},
                            {key_of(promote_fen), book_move_code("a7a8n"), 1},
                            {key_of(black_promote_fen), book_move_code("b2a1r"), 1},
                            {0x22A48B5A8E47FF78ULL, book_move_code("e5f6"), 1},
                        }));
  struct special_case {
    std::string position;
    const char* move;
  };
  const special_case cases[] = {
      {std::string("position fen ") + castle_fen, "e1g1"},
      {std::string("position fen ") + black_castle_fen, "e8c8"},
      {std::string("position fen ") + promote_fen, "a7a8n"},
      {std::string("position fen ") + black_promote_fen, "b2a1r"},
      {"position startpos moves e2e4 d7d5 e4e5 f7f5", "e5f6"},
      {std::string("position fen ") + ep_fen, "e5f6"},
  };
  for (const special_case& c : cases) {
    SCOPED_TRACE(c.position);
    expect_book_answer(go(engine, c.position), c.move);
  }
}

TEST_F(book_uci_test, setoption_reopens_the_book_it_names) {
  std::string first = book("first", {{start_key, book_move_code("e2e4"), 1}});
  std::string second = book("second", {{start_key, book_move_code("d2d4"), 1}});
  start(first);
  expect_book_answer(go(engine, "position startpos"), "e2e4");
  ASSERT_TRUE(uci_send(engine, "setoption name BookFile value " + second));
  expect_book_answer(go(engine, "position startpos"), "d2d4");
  // A name that cannot be opened must also drop the previous book: the search that follows shows
  // that d2d4 is no longer played from it.
  ASSERT_TRUE(uci_send(engine, "setoption name BookFile value no_such_book.bin"));
  expect_searched(go(engine, "position startpos", "go depth 2"));
  ASSERT_TRUE(uci_send(engine, "setoption name BookFile value " + first));
  expect_book_answer(go(engine, "position startpos"), "e2e4");
  // Other options leave the book as it is.
  ASSERT_TRUE(uci_send(engine, "setoption name Move Overhead value 100"));
  expect_book_answer(go(engine, "position startpos"), "e2e4");
  // paths[0] is the first book, the one in use. With its file gone and OwnBook switched off and
  // on, the engine has to search instead of answering from what it had read before.
  std::remove(paths[0].c_str());
  ASSERT_TRUE(uci_send(engine, "setoption name OwnBook value false"));
  ASSERT_TRUE(uci_send(engine, "setoption name OwnBook value true"));
  expect_searched(go(engine, "position startpos", "go depth 2"));
}

// A tournament manager copies a new book over the old one while the engine
// runs: the next go reads the new file, bigger or smaller, and says once
// that it reopened it; a file cut inside an entry counts its whole entries.
TEST_F(book_uci_test, a_book_rewritten_in_place_is_reopened_once_per_change) {
  const std::string name = book("rewritten", {{start_key, book_move_code("e2e4"), 1}});
  const std::string path = paths.back();
  start(name);
  expect_book_answer(go(engine, "position startpos"), "e2e4");
  struct rewrite_case {
    // These entries go straight to write_book_file without the sorting in book(), so they must be
    // listed in ascending key order.
    std::vector<book_record> entries;
    int extra_bytes;
    const char* book_move;  // nullptr: searched
    int entries_reopened;
  };
  // Each file differs in length from the one before it. In the first, the neighbouring keys
  // start_key - 1 and start_key + 1 surround the wanted entry, so only an exact match gives d2d4.
  // The second lacks the start position. The third is 9 bytes, less than one entry, and counts 0;
  // the last is one entry and 3 stray bytes, and counts 1.
  const rewrite_case cases[] = {
      {{{start_key - 1, book_move_code("a2a3"), 1}, {start_key, book_move_code("d2d4"), 1}, {start_key + 1, 1, 1}},
       0, "d2d4", 3},
      {{{start_key + 1, book_move_code("a2a3"), 1}}, 0, nullptr, 1},
      {{}, 9, nullptr, 0},
      {{{start_key, book_move_code("g1f3"), 1}}, 3, "g1f3", 1},
  };
  for (const rewrite_case& c : cases) {
    SCOPED_TRACE(c.entries_reopened);
    // The same name must give the same path: the engine gets no setoption here and has to notice
    // the change by itself.
    ASSERT_EQ(write_book_file("rewritten", c.entries, c.extra_bytes), path);
    // The first round must bring exactly one notice, ahead of every other line, and the second
    // none, since the file has not changed in between. The lines are collected here and not
    // through go(), which would strip the notices being counted.
    for (int round = 0; round < 2; round++) {
      std::vector<std::string> lines;
      ASSERT_TRUE(uci_send(engine, "position startpos"));
      ASSERT_TRUE(uci_send(engine, c.book_move ? "go wtime 60000 btime 60000" : "go depth 2"));
      ASSERT_TRUE(uci_wait_for(engine, "bestmove", &lines));
      const std::string reopened =
          "info string book " + name + " changed, reopened with " + std::to_string(c.entries_reopened) + " entries";
      EXPECT_EQ(count_prefix(lines, "info string book "), round == 0 ? 1 : 0) << ::testing::PrintToString(lines);
      if (round == 0) {
        EXPECT_EQ(lines.front(), reopened);
      }
      if (c.book_move) {
        EXPECT_EQ(lines.back(), std::string("bestmove ") + c.book_move);
      } else {
        EXPECT_GT(count_prefix(lines, "info depth "), 0);
      }
    }
  }
  EXPECT_EQ(uci_read_stderr(engine), "");
}

// The book's own moves for the position, in engine move text: castling is
// stored as the king taking its own rook.
std::vector<std::string> real_book_moves(const std::vector<std::string>& moves) {
  board_state board;
  board_from_fen(board, start_fen);
  for (const std::string& m : moves) {
    undo_record undo;
    make_move(board, parse_move_text(m.c_str(), board), undo);
  }
  std::vector<std::string> texts;
  for (const book_record& r : book_records_for(real_book, board.hash_key)) {
    // Entries of weight 0 are not played, so they must not count as expected moves.
    if (r.weight == 0) continue;
    std::string text = book_move_text(r.move);
    // The shift binds before the mask, so this takes bits 6 to 11 of the move, the square it
    // starts from. The piece there matters because a rook or queen going from e1 to h1 is an
    // ordinary move and keeps its text.
    int from = r.move >> 6 & 63;
    bool king = (board.occupant[sq64_to_sq[from]] & 0x80) != 0;
    // Only the file letter of the target changes: e1h1 becomes e1g1 and e8a8 becomes e8c8. A text
    // rewritten here no longer matches the second test.
    if (king && (text == "e1h1" || text == "e8h8")) text[2] = 'g';
    if (king && (text == "e1a1" || text == "e8a8")) text[2] = 'c';
    texts.push_back(text);
  }
  return texts;
}

TEST(book_uci_real, real_book_moves_are_the_books_own_entries) {
  ASSERT_FALSE(real_book_moves({}).empty()) << "the real book holds the start position";
  uci_process engine;
  ASSERT_TRUE(uci_start(engine));
  ASSERT_TRUE(uci_send(engine, "setoption name BookFile value " + real_book));
  ASSERT_TRUE(uci_send(engine, "isready"));
  ASSERT_TRUE(uci_wait_for(engine, "readyok"));
  std::vector<std::string> moves;
  int book_moves = 0;
  // The walk follows the engine's own choices: each book move is appended and the next position is
  // looked up in the file again. It ends after 12 plies, or at the first position without a
  // playable entry, where one search to depth 1 shows that the engine still answers.
  for (int ply = 0; ply < 12; ply++) {
    std::vector<std::string> expected = real_book_moves(moves);
    std::string position = "position startpos";
    if (!moves.empty()) position += " moves";
    for (const std::string& m : moves) position += " " + m;
    go_result r = go(engine, position, expected.empty() ? "go depth 1" : "go wtime 60000 btime 60000");
    ASSERT_TRUE(starts_with(r.best, "bestmove ")) << r.best;
    // The move starts after the 9 characters of "bestmove " and runs to the next space or the end,
    // so "bestmove e2e4 ponder e7e5" gives e2e4.
    std::string move =
        r.best.substr(9, r.best.find(' ', 9) == std::string::npos ? std::string::npos : r.best.find(' ', 9) - 9);
    if (expected.empty()) break;
    SCOPED_TRACE(position);
    EXPECT_NE(std::find(expected.begin(), expected.end(), move), expected.end())
        << move << " is not among " << ::testing::PrintToString(expected);
    // The move is the engine's own, so this checks the form of the answer; that the move is in the
    // book was checked just above.
    expect_book_answer(r, move);
    book_moves++;
    moves.push_back(move);
  }
  EXPECT_GE(book_moves, 1);
  uci_send(engine, "quit");
  EXPECT_EQ(uci_wait_exit(engine), 0);
}

// The default book name, found in the working directory.
TEST(book_uci_real, default_book_file_is_read_from_the_working_directory) {
  std::vector<std::string> expected = real_book_moves({});
  int status = -1;
  // No BookFile option is sent: the last argument starts the engine in the real book's directory,
  // and the default name has to be found there.
  std::vector<std::string> lines = uci_run_script("position startpos\ngo wtime 60000 btime 60000\nquit\n", &status,
                                                  nullptr, {}, real_book.substr(0, real_book.find_last_of('/')));
  ASSERT_FALSE(lines.empty());
  ASSERT_TRUE(starts_with(lines.back(), "bestmove ")) << lines.back();
  // Everything after "bestmove " is taken, so a ponder move would make the lookup below fail.
  std::string move = lines.back().substr(9);
  EXPECT_NE(std::find(expected.begin(), expected.end(), move), expected.end()) << move;
  EXPECT_EQ(count_prefix(lines, "info depth "), 0);
  EXPECT_EQ(status, 0);
}

}  // namespace
