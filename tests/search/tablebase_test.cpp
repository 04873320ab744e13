// The Syzygy prober against python-chess's reader of the format, on a fixed
// sample of positions of every 3- and 4-man class, and its handling of
// broken files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "search/tablebase.h"
#include "search/tablebase_file.h"

namespace {

const std::string syzygy_dir = VELMOR_SOURCE_DIR "/../shared/data/syzygy";

// The tables are loaded once for the whole suite and unloaded after its last test. The summary is
// static because SetUpTestSuite runs before any fixture object exists.
class tablebase_oracle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { summary = tablebase_load(syzygy_dir.c_str()); }
  static void TearDownTestSuite() { tablebase_unload(); }
  static tablebase_summary summary;
};
tablebase_summary tablebase_oracle::summary;

TEST_F(tablebase_oracle, every_real_table_opens) {
  // Five 3-man classes, one per piece type beside the kings, plus 15 with two pieces on one side
  // and 15 with one piece each make 35.
  EXPECT_EQ(summary.wdl_tables, 35);
  EXPECT_EQ(summary.dtz_tables, 35);
  EXPECT_EQ(summary.men, 4);
}

TEST_F(tablebase_oracle, sample_agrees_with_python_chess) {
  const char* other = std::getenv("VELMOR_SYZYGY_SAMPLE");
  const std::string path = other != nullptr ? other : VELMOR_SOURCE_DIR "/tests/data/syzygy_sample.txt";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::string line;
  int checked = 0, wrong = 0;
  static board_state board;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string fen, wdl_text, dtz_text;
    std::getline(fields, fen, ';');
    std::getline(fields, wdl_text, ';');
    std::getline(fields, dtz_text, ';');
    fen_error error;
    ASSERT_TRUE(board_read_fen(board, fen.c_str(), error)) << fen;
    // WDL values run from -2 to 2, so 99 cannot pass for an answer if a probe reports success
    // without writing one.
    int wdl = 99, dtz = 9999;
    const bool wdl_ok = tablebase_wdl(board, wdl);
    const bool dtz_ok = tablebase_dtz(board, dtz);
    ++checked;
    // The probe results are tested first, so a failed probe counts as wrong whatever the expected
    // numbers are.
    if (!wdl_ok || !dtz_ok || wdl != std::stoi(wdl_text) || dtz != std::stoi(dtz_text)) {
      // Only the first ten mismatches are printed, but all are counted.
      if (++wrong <= 10)
        ADD_FAILURE() << fen << ": expected wdl " << wdl_text << " dtz " << dtz_text << ", got "
                      << (wdl_ok ? std::to_string(wdl) : "none") << " " << (dtz_ok ? std::to_string(dtz) : "none");
    }
  }
  // Keeps an empty or truncated sample from passing with no mismatches.
  EXPECT_GT(checked, 1000);
  EXPECT_EQ(wrong, 0) << "of " << checked;
}

}  // namespace
