// The evaluation as people and GUIs reach it: `velmor eval [FEN]` and the
// score of a search after setoption.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "control/search_state.h"
#include "eval/evaluate.h"
#include "support/eval_positions.h"
#include "support/uci_harness.h"

namespace {

// Passes "eval" and the FEN words as program arguments with an empty input script, and returns the
// output lines. The tests read the keys from the first lines and the score from the last. An empty
// word list evaluates the start position.
std::vector<std::string> run_eval(const std::vector<std::string>& fen_words, int* status = nullptr,
                                  std::string* errors = nullptr) {
  std::vector<std::string> arguments = {"eval"};
  arguments.insert(arguments.end(), fen_words.begin(), fen_words.end());
  return uci_run_script("", status, errors, arguments);
}

// "name" followed by a blank and 16 lower-case hexadecimal digits.
bool is_key_line(const std::string& line, const std::string& name) {
  // The 17 is the blank plus 16 digits, so "pawn_key" needs exactly 25 characters; a shorter or
  // longer line fails before its digits are looked at.
  if (line.size() != name.size() + 17 || line.compare(0, name.size() + 1, name + " ") != 0) return false;
  for (std::size_t i = name.size() + 1; i < line.size(); ++i)
    if (!((line[i] >= '0' && line[i] <= '9') || (line[i] >= 'a' && line[i] <= 'f'))) return false;
  return true;
}

TEST(eval_cli, start_position_ends_with_the_tempo) {
  int status = -1;
  const std::vector<std::string> lines = run_eval({}, &status);
  EXPECT_EQ(status, 0);
  // Stops the test here on short output, since lines[0] to lines[2] are read next.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "key 463b96181691fc9c");
  EXPECT_TRUE(is_key_line(lines[1], "pawn_key")) << lines[1];
  EXPECT_TRUE(is_key_line(lines[2], "material_key")) << lines[2];
  EXPECT_FALSE(is_key_line("pawn_key 37FC40DA841E1692", "pawn_key"));
  EXPECT_EQ(lines.back(), "eval 20");
}

TEST(eval_cli, fen_as_one_argument_or_as_several) {
  const std::string black = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";
  const std::vector<std::string> whole = run_eval({black});
  ASSERT_FALSE(whole.empty());
  // Still plus 20 with black to move: the score is seen from the side to move, so a white-based
  // one would give -20.
  EXPECT_EQ(whole.back(), "eval 20");
  const std::vector<std::string> split =
      run_eval({"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "b", "KQkq", "-", "0", "1"});
  EXPECT_EQ(split, whole);
}

// The tool's last line is the engine's own evaluation with a full window
// and the default options.
TEST(eval_cli, agrees_with_the_engine_evaluation) {
  eval_restore_defaults();
  for (const char* fen : {"2rq1rk1/2p1bppp/4pn2/P2n2N1/3P4/2NB4/1P1Q1PPP/2R2RK1 w - - 0 1",
                          "8/8/5k2/1P6/8/8/8/K7 b - - 0 1", "4k3/8/8/8/4p3/2B5/8/K7 w - - 0 1"}) {
    auto board = eval_board(fen);
    // The window is wider than the score range, so no lazy exit cuts the evaluation short.
    const int score = evaluate(*board, -30000, 30000, threads[0].search.eval);
    const std::vector<std::string> lines = run_eval({fen});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "eval " + std::to_string(score)) << fen;
    char key[40];
    // Pads with zeros to 16 digits, so a key with leading zeros still matches the printed line.
    std::snprintf(key, sizeof key, "key %016llx", static_cast<unsigned long long>(board->hash_key));
    EXPECT_EQ(lines[0], key);
  }
}

TEST(eval_cli, bad_fen_is_fatal) {
  int status = -1;
  std::string errors;
  run_eval({"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1"}, &status, &errors);
  EXPECT_EQ(status, 1);
  EXPECT_NE(errors.find("board_from_fen(): bad FEN"), std::string::npos) << errors;
}

// The setup text is put straight before the position command, so each of its lines must end with a
// newline.
int depth_one_score(const std::string& setup) {
  int status = -1;
  const std::vector<std::string> lines =
      uci_run_script(setup + "position fen 4k3/8/8/8/8/8/8/3QK3 w - - 0 1\ngo depth 1\nisready\nquit\n", &status);
  int score = -100000;
  for (const std::string& line : lines) {
    const std::size_t at = line.find(" score cp ");
    // Skips the 10 characters of " score cp "; atoi then stops at the first non-digit. The last
    // matching info line wins, and -100000 remains if none matched.
    if (line.rfind("info", 0) == 0 && at != std::string::npos) score = std::atoi(line.c_str() + at + 10);
  }
  return score;
}

// A GUI changes a weight between searches: the search sees it at once.
TEST(eval_cli, setoption_material_reaches_the_search) {
  const int normal = depth_one_score("isready\n");
  const int weightless = depth_one_score("isready\nsetoption name Material value 0\n");
  const int weight_set_before_init = depth_one_score("setoption name Material value 0\nisready\n");
  ASSERT_NE(normal, -100000);
  EXPECT_GT(normal, 900);
  // Other terms may still favour the side with the queen, hence a bound of 300 rather than 0.
  EXPECT_LT(weightless, 300);
  EXPECT_EQ(weightless, weight_set_before_init);
}

}  // namespace
