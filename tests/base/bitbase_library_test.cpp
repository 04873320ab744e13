// Loading the endgame bitbase library, with stand-ins that record what the
// engine passes them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/bitbase_library.h"
#include "support/engine_io.h"
#include "support/uci_search.h"
#include "support/uci_harness.h"

namespace fs = std::filesystem;

namespace {

// A fresh directory for one test; removed afterwards.
struct scratch_directory {
  fs::path path;
  scratch_directory() {
    std::string pattern = (fs::temp_directory_path() / "velmor_egbb_XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~scratch_directory() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string slash() const { return path.string() + "/"; }
};

std::string place(const scratch_directory& dir, const char* stub, const char* file_name = "egbbso.so") {
  fs::copy_file(stub, dir.path / file_name, fs::copy_options::overwrite_existing);
  return dir.slash();
}

std::vector<std::string> read_lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The status of a load, which must write nothing: the engine reports it.
egbb_status load(const std::string& directory, int megabytes) {
  egbb_status status = egbb_status::not_loaded;
  EXPECT_EQ(captured_stdout([&] { status = egbb_load(directory.c_str(), megabytes); }), "");
  return status;
}

}  // namespace

TEST(base_bitbase_library, load_passes_directory_bytes_and_mode_and_probes_reach_the_library) {
  scratch_directory dir;
  std::string path = place(dir, VELMOR_EGBB_STUB);
  { std::ofstream(dir.path / "score.txt") << "1234\n"; }
  EXPECT_EQ(load(path, 16), egbb_status::loaded);
  ASSERT_EQ(bitbases_loaded, 1);
  ASSERT_NE(egbb_probe, nullptr);
  EXPECT_EQ(read_lines(dir.path / "load.txt"), std::vector<std::string>{"load " + path + " 16777216 1"});
  EXPECT_EQ(egbb_probe(1, 4, 60, 2, 10, 12, 50, 0, 0), 1234);
  EXPECT_EQ(read_lines(dir.path / "probes.txt"), std::vector<std::string>{"1 4 60 2 10 12 50 0 0"});

  // A second load closes the first library exactly once.
  scratch_directory other;
  std::string other_path = place(other, VELMOR_EGBB_STUB);
  EXPECT_EQ(load(other_path, 1024), egbb_status::loaded);
  EXPECT_EQ(bitbases_loaded, 1);
  EXPECT_EQ(read_lines(other.path / "load.txt"), std::vector<std::string>{"load " + other_path + " 1073741824 1"});
  EXPECT_EQ(read_lines(dir.path / "load.txt"), (std::vector<std::string>{"load " + path + " 16777216 1", "unload"}));

  // Failing to load forgets the loaded library too.
  EXPECT_EQ(load(dir.slash() + "missing/", 16), egbb_status::not_loaded);
  EXPECT_EQ(bitbases_loaded, 0);
  EXPECT_EQ(egbb_probe, nullptr);
  std::vector<std::string> log = read_lines(other.path / "load.txt");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "unload");
}

TEST(base_bitbase_library, directory_and_file_name_are_joined_without_separator) {
  scratch_directory dir;
  place(dir, VELMOR_EGBB_STUB, "prefix_egbbso.so");
  std::string directory = dir.slash() + "prefix_";
  EXPECT_EQ(load(directory, 16), egbb_status::loaded);
  EXPECT_EQ(bitbases_loaded, 1);
  // Without the trailing slash the file is looked for beside the directory.
  EXPECT_EQ(load(dir.path.string(), 16), egbb_status::not_loaded);
  EXPECT_EQ(bitbases_loaded, 0);
}

TEST(base_bitbase_library, unusable_libraries_count_as_not_loaded) {
  scratch_directory dir;
  std::string path = place(dir, VELMOR_EGBB_STUB_NOPROBE);
  EXPECT_EQ(load(path, 16), egbb_status::not_loaded);
  EXPECT_EQ(bitbases_loaded, 0);
  EXPECT_EQ(egbb_probe, nullptr);
  EXPECT_FALSE(fs::exists(dir.path / "load.txt")) << "an incomplete library is never initialised";

  scratch_directory junk;
  { std::ofstream(junk.path / "egbbso.so") << "not a shared object\n"; }
  EXPECT_EQ(load(junk.slash(), 16), egbb_status::not_loaded);
  EXPECT_EQ(bitbases_loaded, 0);

  // A path far beyond any fixed buffer.
  EXPECT_EQ(load(std::string(20000, 'd') + "/", 16), egbb_status::not_loaded);
  EXPECT_EQ(bitbases_loaded, 0);
}

// Through the engine: setoption reloads with both options' current values.
TEST(base_bitbase_library, setoption_reloads_with_current_path_and_clamped_cache_size) {
  scratch_directory dir;
  std::string path = place(dir, VELMOR_EGBB_STUB);
  int status = -1;
  std::string errors;
  std::vector<std::string> lines = uci_run_script(
      "setoption name Bitbases Cache Size value 64\n"  // old path: not loaded
      "setoption name bitbases path value " +
          path +
          "\n"
          "setoption name Bitbases Cache Size value 5000\n"
          "setoption name Bitbases Cache Size value 3\n"
          "setoption name Bitbases Cache Size value -1\n"
          "setoption name Hash value 64\n"  // no reload
          "isready\n",
      &status, &errors);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors, "");
  int notices = 0;
  for (const std::string& line : lines)
    notices += line == "EgbbProbe not Loaded!" || line == "info string EgbbProbe not Loaded!";
  EXPECT_EQ(notices, 2) << "start-up and the first setoption";
  EXPECT_EQ(
      read_lines(dir.path / "load.txt"),
      (std::vector<std::string>{"load " + path + " 67108864 1", "unload", "load " + path + " 1073741824 1", "unload",
                                "load " + path + " 16777216 1", "unload", "load " + path + " 16777216 1"}));
}

// What the library says it found is what the engine reports: a library
// that found no tables is loaded, and said to have found none.
TEST(base_bitbase_library, a_library_without_tables_is_reported_as_such) {
  scratch_directory dir;
  std::string path = place(dir, VELMOR_EGBB_STUB);
  { std::ofstream(dir.path / "found.txt") << "0\n"; }
  EXPECT_EQ(load(path, 16), egbb_status::no_tables);
  EXPECT_EQ(bitbases_loaded, 1);
  int status = -1;
  std::vector<std::string> lines =
      uci_run_script("uci\nsetoption name Bitbases Path value " + path + "\nisready\n", &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(has_line(lines, "info string bitbases loaded from " + path + ", but the library found no tables there"))
      << ::testing::PrintToString(lines);
}

// A value no position can have (a broken library's INT_MAX) is no answer:
// the search runs exactly as without one. A real score is used.
TEST(base_bitbase_library, values_beyond_every_score_are_taken_for_no_answer) {
  scratch_directory dir;
  std::string path = place(dir, VELMOR_EGBB_STUB);
  // Each search's lines without their clock fields, and its move.
  auto search_with = [&](const std::string& answer) {
    { std::ofstream(dir.path / "score.txt") << answer << "\n"; }
    int status = -1;
    std::vector<std::string> lines =
        uci_run_script("setoption name Bitbases Path value " + path +
                           "\nposition fen 8/8/8/4k3/8/8/8/R3K3 w - - 0 1\ngo depth 6\nisready\n",
                       &status);
    EXPECT_EQ(status, 0);
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
      if (!starts_with(line, "info multipv") && !starts_with(line, "bestmove")) continue;
      std::string without_clock;
      std::vector<std::string> words = split_text(line, ' ');
      for (std::size_t i = 0; i < words.size(); i++) {
        if (words[i] == "time" || words[i] == "nps") {
          i++;
          continue;
        }
        without_clock += words[i] + " ";
      }
      kept.push_back(without_clock);
    }
    return kept;
  };
  const std::vector<std::string> no_answer = search_with("99999");
  ASSERT_FALSE(no_answer.empty());
  for (const char* broken : {"2147483647", "-2147483648", "30000", "-30000", "100000", "-99999"}) {
    SCOPED_TRACE(broken);
    EXPECT_EQ(search_with(broken), no_answer);
  }
  const std::vector<std::string> known_win = search_with("5000");
  EXPECT_NE(known_win, no_answer) << "a score the library may give reaches the search";
}
