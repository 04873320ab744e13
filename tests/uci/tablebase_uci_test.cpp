// The Syzygy tables as a GUI meets them: the option and its report, the
// scores of known endings, the fifty-move rule, broken files, and a won
// ending played out to mate.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/board.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "search/tablebase_file.h"
#include "support/uci_harness.h"
#include "support/uci_search.h"

namespace {

const std::string syzygy_dir = VELMOR_SOURCE_DIR "/../shared/data/syzygy";

// The score of the last "info multipv 1" line, with mates as +/-100000.
int last_score(const std::vector<std::string>& lines) {
  int score = -1000000;
  for (const std::string& line : lines) {
    if (!starts_with(line, "info multipv 1 ")) continue;
    std::size_t at = line.find(" score cp ");
    if (at != std::string::npos) {
      score = std::atoi(line.c_str() + at + 10);
      continue;
    }
    at = line.find(" score mate ");
    if (at != std::string::npos) score = std::atoi(line.c_str() + at + 12) > 0 ? 100000 : -100000;
  }
  return score;
}

// The largest tbhits figure of the lines, -1 without one.
long long most_tbhits(const std::vector<std::string>& lines) {
  long long most = -1;
  for (const std::string& line : lines) {
    const std::size_t at = line.find(" tbhits ");
    if (at != std::string::npos) most = std::max(most, std::atoll(line.c_str() + at + 8));
  }
  return most;
}

bool has_prefix_line(const std::vector<std::string>& lines, const std::string& prefix) {
  return count_prefix(lines, prefix) > 0;
}

// An engine with the real tables, and what it said while opening them.
struct engine_with_tables {
  uci_process engine;
  std::vector<std::string> opened;
};

void start_with_tables(engine_with_tables& e, const std::string& path, const std::vector<std::string>& more = {}) {
  ASSERT_TRUE(uci_start(e.engine));
  ASSERT_TRUE(uci_send(e.engine, "setoption name OwnBook value false"));
  ASSERT_TRUE(uci_send(e.engine, "setoption name Hash value 16"));
  for (const std::string& line : more) ASSERT_TRUE(uci_send(e.engine, line));
  ASSERT_TRUE(uci_send(e.engine, "setoption name SyzygyPath value " + path));
  ASSERT_TRUE(uci_send(e.engine, "isready"));
  ASSERT_TRUE(uci_wait_for(e.engine, "readyok", &e.opened));
}

constexpr int win_floor = 20000;  // every table win the engine reports lies above

TEST(tablebase_uci, path_reports_the_tables_and_a_missing_directory) {
  engine_with_tables e;
  start_with_tables(e, syzygy_dir + ":" + syzygy_dir + "/no_such_directory");
  EXPECT_TRUE(has_line(e.opened, "info string Syzygy directory " + syzygy_dir + "/no_such_directory not found"));
  EXPECT_TRUE(has_line(e.opened, "info string Syzygy tables: 35 WDL and 35 DTZ found, up to 4 men"));
  // Emptied again: the search lines lose their tbhits.
  ASSERT_TRUE(uci_send(e.engine, "setoption name SyzygyPath value <empty>"));
  ASSERT_TRUE(uci_send(e.engine, "position fen 8/4k3/8/8/1R6/8/8/4K3 w - - 0 1"));
  const uci_search_answer answer = uci_search(e.engine, "go depth 4");
  EXPECT_EQ(most_tbhits(answer.lines), -1);
}

// Known endings, scored by their true result whatever the search sees.
TEST(tablebase_uci, known_endings_report_their_true_result) {
  engine_with_tables e;
  start_with_tables(e, syzygy_dir);
  struct ending {
    const char* fen;
    int low, high;
  };
  const ending endings[] = {
      {"8/4k3/8/8/1R6/8/8/4K3 w - - 0 1", win_floor, 100000},    // KRvK, won
      {"8/4k3/8/8/1R6/8/8/4K3 b - - 0 1", -100000, -win_floor},  // the same, lost for the king
      {"8/R7/2k5/3r4/8/8/8/5K2 w - - 0 1", 0, 0},                // KRvKR, drawn
      {"8/4Q3/8/8/8/3k4/K7/2r5 w - - 0 1", win_floor, 100000},   // KQvKR, won
  };
  for (const ending& c : endings) {
    SCOPED_TRACE(c.fen);
    ASSERT_TRUE(uci_send(e.engine, std::string("position fen ") + c.fen));
    const uci_search_answer answer = uci_search(e.engine, "go movetime 300");
    ASSERT_FALSE(answer.bestmove.empty());
    const int score = last_score(answer.lines);
    EXPECT_GE(score, c.low);
    EXPECT_LE(score, c.high);
    EXPECT_GT(most_tbhits(answer.lines), 0);
  }
}

// KRvK with 27 plies to mate: a half-move counter of 80 leaves too few.
TEST(tablebase_uci, fifty_move_rule_option_decides_a_late_win) {
  for (const bool rule : {true, false}) {
    SCOPED_TRACE(rule);
    engine_with_tables e;
    start_with_tables(e, syzygy_dir,
                      {std::string("setoption name Syzygy50MoveRule value ") + (rule ? "true" : "false")});
    ASSERT_TRUE(uci_send(e.engine, "position fen 8/4k3/8/8/1R6/8/8/4K3 w - - 80 1"));
    const uci_search_answer late = uci_search(e.engine, "go movetime 200");
    if (rule) {
      EXPECT_EQ(last_score(late.lines), 0);
    } else {
      EXPECT_GE(last_score(late.lines), win_floor);
    }
    // With the counter at zero the same position wins either way.
    ASSERT_TRUE(uci_send(e.engine, "position fen 8/4k3/8/8/1R6/8/8/4K3 w - - 0 1"));
    EXPECT_GE(last_score(uci_search(e.engine, "go movetime 200").lines), win_floor);
  }
}

// Broken copies of real tables: reported, skipped, and never a crash, also
// when the damage is only found while probing.
TEST(tablebase_uci, corrupt_and_truncated_files_are_reported_and_survived) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(VELMOR_BUILD_DIR) / "tablebase_broken";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const auto read_file = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const auto write_file = [](const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  };
  const fs::path real = syzygy_dir;
  std::string krk = read_file(real / "KRvK.rtbw");
  write_file(dir / "KRvK.rtbw", krk.substr(0, krk.size() / 2));  // truncated
  std::string kqk = read_file(real / "KQvK.rtbw");
  kqk[1] = static_cast<char>(kqk[1] ^ 0x55);  // a wrong magic number
  write_file(dir / "KQvK.rtbw", kqk);
  std::string kpk = read_file(real / "KPvK.rtbw");
  for (std::size_t i = kpk.size() / 3; i < kpk.size(); i += 7) kpk[i] = static_cast<char>(kpk[i] * 31 + 17);
  write_file(dir / "KPvK.rtbw", kpk);  // sound header, garbled data
  std::string kpkz = read_file(real / "KPvK.rtbz");
  for (std::size_t i = 5; i < 40 && i < kpkz.size(); ++i) kpkz[i] = static_cast<char>(0xFF);
  write_file(dir / "KPvK.rtbz", kpkz);  // garbled header
  write_file(dir / "KNvK.rtbw", "");    // empty
  // Three gigabytes of nothing (a sparse file): more than a 32-bit build
  // can map, refused as such there; elsewhere it maps and fails its checks.
  write_file(dir / "KBvK.rtbw", "");
  fs::resize_file(dir / "KBvK.rtbw", std::uintmax_t{3} << 30);
  fs::copy_file(real / "KRvK.rtbz", dir / "KRvK.rtbz");
  // A sound header whose index tables point past every block: found only
  // when a position is looked up.
  std::string kqkr = read_file(real / "KQvKR.rtbw");
  {
    tb_material material;
    ASSERT_TRUE(tb_material_from_name("KQvKR", material));
    tb_file parsed;
    char reason[64];
    ASSERT_TRUE(tb_file_parse(parsed, reinterpret_cast<const std::uint8_t*>(kqkr.data()), kqkr.size(), false, material,
                              reason));
    std::string damaged = kqkr;
    for (const tb_part& part : parsed.parts[0])
      for (std::uint64_t i = 0; i < 6 * part.pairs.index_entries; ++i) damaged[part.pairs.index_at + i] = '\xFF';
    kqkr = damaged;
  }
  write_file(dir / "KQvKR.rtbw", kqkr);
  fs::copy_file(real / "KQvKR.rtbz", dir / "KQvKR.rtbz");

  engine_with_tables e;
  start_with_tables(e, dir.string());
  EXPECT_TRUE(has_prefix_line(e.opened, "info string Syzygy table " + (dir / "KRvK.rtbw").string() + " skipped: "));
  EXPECT_TRUE(has_prefix_line(e.opened, "info string Syzygy table " + (dir / "KQvK.rtbw").string() + " skipped: "));
  EXPECT_TRUE(has_prefix_line(e.opened, "info string Syzygy table " + (dir / "KPvK.rtbz").string() + " skipped: "));
  EXPECT_TRUE(has_prefix_line(e.opened, "info string Syzygy table " + (dir / "KNvK.rtbw").string() + " skipped: "));
  EXPECT_TRUE(has_line(e.opened, "info string Syzygy table " + (dir / "KBvK.rtbw").string() + " skipped: " +
                                     (sizeof(void*) < 8 ? "too large for this build's memory" : "bad magic")));
  EXPECT_TRUE(has_line(e.opened, "info string Syzygy tables: 2 WDL and 2 DTZ found, up to 4 men"));
  for (const char* fen : {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", "8/4k3/8/8/1R6/8/8/4K3 w - - 0 1",
                          "8/8/8/4k3/8/8/8/3QK3 w - - 0 1", "8/8/8/4k3/8/8/2P5/4K3 b - - 0 1"}) {
    SCOPED_TRACE(fen);
    ASSERT_TRUE(uci_send(e.engine, std::string("position fen ") + fen));
    EXPECT_FALSE(uci_search(e.engine, "go depth 8").bestmove.empty());
  }
  // The damage is told once, when a search first meets it.
  const std::string corrupt =
      "info string Syzygy table " + (dir / "KQvKR.rtbw").string() + " is corrupt, no longer probed";
  ASSERT_TRUE(uci_send(e.engine, "position fen 8/4Q3/8/8/8/3k4/K7/2r5 w - - 0 1"));
  EXPECT_TRUE(has_line(uci_search(e.engine, "go depth 6").lines, corrupt));
  ASSERT_TRUE(uci_send(e.engine, "position fen 8/4Q3/8/8/8/3k4/K7/2r5 b - - 0 1"));
  const uci_search_answer again = uci_search(e.engine, "go depth 6");
  EXPECT_FALSE(again.bestmove.empty());
  EXPECT_FALSE(has_line(again.lines, corrupt));
  EXPECT_TRUE(uci_sync(e.engine));
  EXPECT_FALSE(sanitizer_reported(e.engine));
  fs::remove_all(dir);
}

// With the bitbases configured too, the Syzygy tables are asked first: the
// children of a five-man root that a capture takes into a four-man ending
// (searched one ply deeper, the captures being extended) never reach the
// bitbase library (a stand-in that logs each probe), which without the
// tables is asked about them.
TEST(tablebase_uci, syzygy_tables_are_asked_before_the_bitbases) {
  namespace fs = std::filesystem;
  for (const bool with_tables : {false, true}) {
    SCOPED_TRACE(with_tables);
    const fs::path dir = fs::path(VELMOR_BUILD_DIR) / (with_tables ? "tablebase_egbb_both" : "tablebase_egbb_alone");
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(VELMOR_EGBB_STUB, dir / "egbbso.so");
    engine_with_tables e;
    start_with_tables(e, with_tables ? syzygy_dir : "<empty>",
                      {"setoption name Bitbases Path value " + dir.string() + "/"});
    ASSERT_TRUE(uci_send(e.engine, "position fen 3rk3/8/5n2/8/3Q4/8/8/6K1 w - - 0 1"));
    ASSERT_FALSE(uci_search(e.engine, "go depth 1").bestmove.empty());
    ASSERT_TRUE(uci_send(e.engine, "quit"));
    ASSERT_EQ(uci_wait_exit(e.engine), 0);
    // The root's two captures as the library's probes name them: black to
    // move, kings g1 and e8, the queen on d8 and the knight on f6, or the
    // queen on f6 and the rook on d8.
    std::ifstream probes(dir / "probes.txt");
    int after_capture = 0;
    for (std::string line; std::getline(probes, line);)
      after_capture += line == "1 6 60 2 59 11 45 0 0" || line == "1 6 60 2 45 9 59 0 0";
    if (with_tables) {
      EXPECT_EQ(after_capture, 0);
    } else {
      EXPECT_GT(after_capture, 0);
    }
    fs::remove_all(dir);
  }
}

// A won KQvKR played out, the engine on both sides at 1 s + 0.1 s a move:
// mate comes before the fifty-move rule or a threefold repetition could
// end the game, and every move is legal.
TEST(tablebase_uci, won_four_man_ending_is_mated_within_fifty_moves) {
  const char* start = "8/4Q3/8/8/8/3k4/K7/2r5 w - - 0 1";
  engine_with_tables e;
  start_with_tables(e, syzygy_dir);
  auto board = std::make_unique<board_state>();
  fen_error error;
  ASSERT_TRUE(board_read_fen(*board, start, error));
  std::vector<std::uint64_t> keys{board->hash_key};
  std::string moves;
  double clock[2] = {1000, 1000};
  constexpr double increment = 100;
  bool mated = false;
  for (int ply = 0; ply < 200 && !mated; ++ply) {
    ASSERT_TRUE(uci_send(e.engine, std::string("position fen ") + start + (moves.empty() ? "" : " moves" + moves)));
    char go[96];
    std::snprintf(go, sizeof go, "go wtime %.0f btime %.0f winc %.0f binc %.0f", clock[0], clock[1], increment,
                  increment);
    const auto begin = std::chrono::steady_clock::now();
    const uci_search_answer answer = uci_search(e.engine, go);
    const double used = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    const int side = board->side_to_move;
    clock[side] += increment - used;
    ASSERT_GT(clock[side], 0) << "lost on time at ply " << ply;
    const int move = parse_move_text(answer.bestmove.c_str(), *board);
    ASSERT_NE(move, 0) << answer.bestmove << " at ply " << ply;
    ASSERT_TRUE(is_legal_move(*board, move)) << answer.bestmove << " at ply " << ply;
    undo_record undo;
    make_move(*board, move, undo);
    moves += " " + answer.bestmove;
    ASSERT_LT(board->halfmove_clock, 100) << "fifty-move rule at ply " << ply << ":" << moves;
    int seen = 0;
    for (std::uint64_t key : keys) seen += key == board->hash_key;
    ASSERT_LT(seen, 2) << "threefold repetition at ply " << ply << ":" << moves;
    keys.push_back(board->hash_key);
    mated = in_check(*board) && count_legal(*board) == 0;
    if (mated) {
      EXPECT_EQ(board->side_to_move, black) << moves;
    }
  }
  EXPECT_TRUE(mated) << moves;
}

}  // namespace
