// The option table, its readers and setoption.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "protocol/command_loop.h"
#include "protocol/options.h"
#include "support/uci_harness.h"

namespace {

// The option table and these flags are globals shared by every test in the binary, so a value
// stored by one test is still there in the next. Tests that read the table in this process call
// this first, because they compare against default values such as 128 for Hash.
void fresh_options() {
  init_done = 0;
  searching = 0;
  bestmove_pending = 0;
  option_defaults();
}

// Feeds one command line straight to the handler, without the engine loop. The handler takes a
// writable char pointer, so the text is copied into a buffer of its own and terminated by hand. No
// newline is added: whatever follows "value " is what gets stored.
void setoption(const std::string& text) {
  std::vector<char> line(text.begin(), text.end());
  line.push_back('\0');
  handle_setoption(line.data());
}

// The table ends with a row whose name is null, and that row is not counted. The loops below use
// the result as their upper bound, so they never pass a null name to strcmp.
int row_count() {
  int n = 0;
  while (option_table[n].name != nullptr) ++n;
  return n;
}

// rfind with position 0 can match only at the start of the line, which makes it a prefix test.
// Lines such as uciok are dropped, and the order of the rest is kept, since callers index into the
// result.
std::vector<std::string> option_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> options;
  for (const std::string& line : lines) {
    if (line.rfind("option name ", 0) == 0) options.push_back(line);
  }
  return options;
}

}  // namespace

TEST(protocol_options, table_rows_are_consistent) {
  // Asserted rather than expected: with fewer rows, the fixed indices below, up to 45, could reach
  // the terminating row or beyond it.
  ASSERT_EQ(row_count(), 46);
  EXPECT_STREQ(option_table[0].name, "Hash");
  EXPECT_STREQ(option_table[33].name, "Number of Threads");
  EXPECT_STREQ(option_table[34].name, "Threads");
  EXPECT_STREQ(option_table[35].name, "Move Overhead");
  EXPECT_STREQ(option_table[36].name, "Clear Hash");
  EXPECT_STREQ(option_table[36].type, "button");
  EXPECT_STREQ(option_table[37].name, "UCI_Chess960");
  EXPECT_STREQ(option_table[42].name, "SyzygyPath");
  EXPECT_STREQ(option_table[45].name, "SyzygyProbeLimit");
  for (int i = 0; i < row_count(); ++i) {
    const option_entry& row = option_table[i];
    SCOPED_TRACE(row.name);
    // Exactly one name may be hidden from the listing; strcmp is nonzero for every other row, so
    // all of those must be listed.
    EXPECT_EQ(row.listed, std::strcmp(row.name, "Velmor Exchange Bonus") != 0);
    if (std::strcmp(row.type, "spin") == 0) {
      // The numbers the reader clamps to are the ones announced to the GUI.
      EXPECT_EQ(std::string(row.range), "min " + std::to_string(row.spin_min) + " max " + std::to_string(row.spin_max));
      // A default outside its own range would be altered by option_spin on the first read.
      int value = std::atoi(row.default_value);
      EXPECT_GE(value, row.spin_min);
      EXPECT_LE(value, row.spin_max);
    } else if (std::strcmp(row.type, "combo") == 0) {
      // The default must be the first choice named. NullMove Pruning announces "var Always var
      // Fail High var Never", so its default has to be a prefix of what follows the first "var ".
      EXPECT_EQ(std::string(row.range).rfind(std::string("var ") + row.default_value, 0), 0u);
    } else {
      // The expected listing further down appends a range only when this text is not empty.
      EXPECT_STREQ(row.range, "");
    }
  }
}

TEST(protocol_options, option_int_reads_like_strtol) {
  struct int_case {
    const char* text;
    int value;
  };
  // Reading is decimal and stops at the first character that does not fit, so "0x10" yields 0 and
  // "7 8" yields 7. Text without leading digits yields 0, and numbers too large saturate at the
  // limits of int. The range of Hash plays no part: -12 comes back although the row's minimum is
  // 4.
  const int_case cases[] = {
      {"64", 64},
      {"  -12abc", -12},
      {"+5", 5},
      {"abc", 0},
      {"", 0},
      {"7 8", 7},
      {"0x10", 0},
      {"64\r", 64},
      {"99999999999999999999", 2147483647},
      {"-99999999999999999999", -2147483648},
  };
  fresh_options();
  for (const int_case& c : cases) {
    option_store("Hash", c.text);
    EXPECT_EQ(option_int("Hash"), c.value) << '"' << c.text << '"';
  }
}

TEST(protocol_options, option_spin_clamps_every_row_to_its_announced_range) {
  fresh_options();
  for (int i = 0; i < row_count(); ++i) {
    const option_entry& row = option_table[i];
    if (std::strcmp(row.type, "spin") != 0) continue;
    SCOPED_TRACE(row.name);
    // The sum, and lo - 1 and hi + 1 below, are computed in int, so a row's limits must stay clear
    // of int's extremes.
    int lo = row.spin_min, hi = row.spin_max, mid = (lo + hi) / 2;
    struct spin_case {
      std::string text;
      int value;
    };
    // "nonsense" first reads as 0 and is then clamped: Hash, with minimum 4, gives 4, while Search
    // Depth, with minimum 0, gives 0. The expected value assumes that no row has a negative
    // maximum.
    const spin_case cases[] = {
        {std::to_string(lo), lo},     {std::to_string(hi), hi},      {std::to_string(mid), mid},
        {std::to_string(lo - 1), lo}, {std::to_string(hi + 1), hi},  {"-2147483648", lo},
        {"99999999999999999999", hi}, {"-99999999999999999999", lo}, {"nonsense", lo > 0 ? lo : 0},
    };
    for (const spin_case& c : cases) {
      option_store(row.name, c.text.c_str());
      // Clamping happens on reading only, so the text behind the value must survive the call.
      EXPECT_EQ(option_spin(row.name), c.value) << '"' << c.text << '"';
      EXPECT_STREQ(option_get(row.name), c.text.c_str()) << "stored unchanged";
    }
  }
  // Rows that are not spins read as option_int.
  option_store("BookFile", "12");
  EXPECT_EQ(option_spin("BookFile"), 12);
}

TEST(protocol_options, option_bool_words) {
  struct bool_case {
    const char* text;
    bool value;
  };
  // The whole text has to match, with case ignored. A trailing space or a leading zero is enough
  // to make it false, and unknown words are false rather than an error.
  const bool_case cases[] = {{"true", true}, {"TRUE", true},   {"yes", true}, {"Yes", true},
                             {"1", true},    {"false", false}, {"no", false}, {"0", false},
                             {"", false},    {"true ", false}, {"01", false}, {"on", false}};
  fresh_options();
  for (const bool_case& c : cases) {
    option_store("Ponder", c.text);
    EXPECT_EQ(option_bool("Ponder"), c.value) << '"' << c.text << '"';
  }
}

TEST(protocol_options, names_match_without_case_and_unknown_names_are_ignored) {
  fresh_options();
  EXPECT_STREQ(option_get("hash"), "128");
  EXPECT_STREQ(option_get("NUMBER OF THREADS"), "1");
  option_store("multipv", "3");
  EXPECT_STREQ(option_get("MultiPV"), "3");
  option_store("No Such Option", "3");
  // The trailing space makes this another, unknown name, so the 3 stored above must remain.
  option_store("MultiPV ", "4");
  EXPECT_STREQ(option_get("MultiPV"), "3");
  // Storing to an unknown name is ignored, but reading one ends the process. EXPECT_EXIT runs the
  // call in a child process and matches the pattern against its stderr.
  EXPECT_EXIT(option_get("Hash "), testing::ExitedWithCode(1), "^option_get\\(\\): unknown option \"Hash \"\n$");
}

TEST(protocol_options, setoption_parsing) {
  struct setoption_case {
    const char* line;
    const char* name;   // option to look at afterwards
    const char* value;  // its expected value
  };
  // The name is the text between "name " and " value ", so it may contain spaces, and the value
  // runs to the end of the line, spaces and carriage return included.
  const setoption_case cases[] = {
      {"setoption name Hash value 64", "Hash", "64"},
      {"setoption name hash value 64", "Hash", "64"},
      {"setoption name NullMove Pruning value Fail High", "NullMove Pruning", "Fail High"},
      {"setoption name Number of Threads value 4", "Number of Threads", "4"},
      {"setoption name Velmor Exchange Bonus value 30", "Velmor Exchange Bonus", "30"},
      {"setoption name BookFile value my book.bin", "BookFile", "my book.bin"},
      {"setoption name BookFile value ", "BookFile", ""},
      {"setoption name Hash value 64\r", "Hash", "64\r"},
      {"setoption name Hash value 2000", "Hash", "2000"},  // stored unchecked
      // Refused: nothing is stored.
      {"setoption value 64 name Hash", "Hash", "128"},
      {"setoption name Hash 64", "Hash", "128"},
      {"setoption Hash value 64", "Hash", "128"},
      {"setoption name Hash  value 64", "Hash", "128"},  // name "Hash " matches nothing
      {"setoption name Hashes value 64", "Hash", "128"},
      {"setoption name value 64", "Hash", "128"},
      {"setoption name ", "Hash", "128"},
  };
  for (const setoption_case& c : cases) {
    // Needed for each case: the refused lines expect the default 128, and would otherwise find the
    // 2000 stored just before them.
    fresh_options();
    setoption(c.line);
    EXPECT_STREQ(option_get(c.name), c.value) << c.line;
  }
}

TEST(protocol_options, a_setoption_changes_only_its_own_row) {
  fresh_options();
  setoption("setoption name MultiPV value 5");
  for (int i = 0; i < row_count(); ++i) {
    const option_entry& row = option_table[i];
    const char* expected = std::strcmp(row.name, "MultiPV") == 0 ? "5" : row.default_value;
    EXPECT_STREQ(row.value, expected) << row.name;
  }
}

// Through the engine: the listing shows current values, whatever their size.
TEST(protocol_options, uci_listing_before_and_after_setoption) {
  // With its suffix the value is 6004 characters long, and the second listing must show all of it.
  std::string long_value(6000, 'b');
  long_value += ".bin";
  int status = -1;
  std::vector<std::string> lines = uci_run_script(
      "uci\n"
      "setoption name hash value 64\n"
      "setoption name NullMove Pruning value Fail High\n"
      "setoption name BookFile value " +
          long_value +
          "\n"
          "setoption name Velmor Exchange Bonus value 55\n"
          "setoption name MultiPV value 99\n"
          "setoption name Ponder value YES\n"
          "setoption name Search Depth value abc\n"
          "uci\n",
      &status);
  EXPECT_EQ(status, 0);
  std::vector<std::string> options = option_lines(lines);
  // Two listings of the same options.
  ASSERT_EQ(options.size() % 2, 0u);
  // Both listings come from one run, so the first half shows the state before the setoption lines
  // and the second half the state after them.
  const auto half = static_cast<std::ptrdiff_t>(options.size() / 2);
  std::vector<std::string> before(options.begin(), options.begin() + half);
  std::vector<std::string> after(options.begin() + half, options.end());
  // Table order, defaults first.
  std::vector<std::string> expected_before;
  for (int i = 0; i < row_count(); ++i) {
    const option_entry& row = option_table[i];
    // Skipping the unlisted row means that positions in the listing fall one behind table indices
    // for the rows after it.
    if (!row.listed) continue;
    std::string line = std::string("option name ") + row.name + " type " + row.type;
    // A button has no value, so its line ends after the type, as in "option name Clear Hash type
    // button".
    if (std::strcmp(row.type, "button") != 0) line += std::string(" default ") + row.default_value;
    if (row.range[0] != '\0') line += std::string(" ") + row.range;
    expected_before.push_back(line);
  }
  EXPECT_EQ(before, expected_before);
  EXPECT_EQ(after[0],
            std::string("option name Hash type spin default 64 min 4 max ") + (sizeof(void*) >= 8 ? "65536" : "1024"));
  EXPECT_EQ(after[5], "option name BookFile type string default " + long_value);
  // Spins and checks are shown as the engine reads them: a GUI parses them.
  EXPECT_EQ(after[8], "option name MultiPV type spin default 10 min 1 max 10");
  // The stored text is YES; the listing prints the word the reader made of it.
  EXPECT_EQ(after[3], "option name Ponder type check default true");
  // "abc" reads as 0, which lies within 0 to 20 and so is not moved by the clamp.
  EXPECT_EQ(after[2], "option name Search Depth type spin default 0 min 0 max 20");
  EXPECT_EQ(after[9],
            "option name NullMove Pruning type combo default Fail High var Always var Fail High "
            "var Never");
  // Setting the hidden option to 55 must not make it appear.
  for (const std::string& line : after) {
    EXPECT_EQ(line.find("Exchange Bonus"), std::string::npos);
  }
  int uciok = 0;
  for (const std::string& line : lines) uciok += line == "uciok";
  EXPECT_EQ(uciok, 2);
}

// A Hash below the range is never taken (the default at set-up, the table
// kept afterwards): the listing shows the size in use, not the clamped 4.
TEST(protocol_options, hash_listing_shows_the_size_in_use) {
  const std::string max = sizeof(void*) >= 8 ? "65536" : "1024";
  struct listing_case {
    const char* input;
    std::string listed;
  };
  // A size takes effect at isready. In the fourth case 32 is in use before 2 arrives, so 32 stays
  // listed; in the third nothing valid came first, so 128 is used. "abc" counts as 0, also below
  // the minimum. Too large a size is clamped instead: 99999999 shows the maximum.
  const listing_case cases[] = {
      {"setoption name Hash value 2\n", "128"},
      {"setoption name Hash value abc\n", "128"},
      {"setoption name Hash value 2\nisready\n", "128"},
      {"setoption name Hash value 32\nisready\nsetoption name Hash value 2\n", "32"},
      {"setoption name Hash value 32\nisready\nsetoption name Hash value -7\n", "32"},
      {"setoption name Hash value 5\nisready\n", "5"},
      {"setoption name Hash value 99999999\n", max},
  };
  for (const listing_case& c : cases) {
    // The closing uci asks for the listing after the case's own commands, and Hash, the first
    // table row, is its first line.
    std::vector<std::string> options = option_lines(uci_run_script(std::string(c.input) + "uci\n"));
    ASSERT_FALSE(options.empty()) << c.input;
    EXPECT_EQ(options[0], "option name Hash type spin default " + c.listed + " min 4 max " + max) << c.input;
  }
}
