// The option table, its readers and setoption.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/services.h"
#include "protocol/command_loop.h"
#include "protocol/engine_settings.h"
#include "protocol/options.h"
#include "search/hash_table.h"
#include "support/uci_harness.h"

namespace {

// Brings the process back to the state before set-up: not initialised, no search running, no
// bestmove owed, and each option at its default. These are globals, so a case that skipped this
// would inherit what the one before it left.
void fresh_options() {
  init_done = false;
  session.searching = false;
  session.bestmove_pending = false;
  option_defaults();
}

// handle_setoption takes a writable buffer, so the text is copied into a vector. The range copy
// leaves out the terminator, which is why it is added by hand.
void setoption(const std::string& text) {
  std::vector<char> line(text.begin(), text.end());
  line.push_back('\0');
  handle_setoption(line.data(), false);
}

// The table ends with a row whose name is null; the count leaves that row out.
int row_count() {
  int n = 0;
  while (option_table[n].name != nullptr) ++n;
  return n;
}

// Keeps the listing's order, which the callers rely on when they compare whole lists or take the
// first entry. Searching with rfind from position 0 can only match at the start of the line.
std::vector<std::string> option_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> options;
  for (const std::string& line : lines) {
    if (line.rfind("option name ", 0) == 0) options.push_back(line);
  }
  return options;
}

}  // namespace

// The declarations themselves: what uci announces is what the readers clamp
// to, and a second name of a setting is declared exactly as its first.
TEST(protocol_options, table_rows_are_consistent) {
  for (int i = 0; i < row_count(); ++i) {
    const option_entry& row = option_table[i];
    SCOPED_TRACE(row.name);
    // Each row is compared with the ones before it, which covers each pair once. Case is ignored
    // because the lookup ignores it too: two rows named "Hash" and "hash" could not be told apart.
    for (int j = 0; j < i; ++j) EXPECT_FALSE(text_equal_nocase(row.name, option_table[j].name)) << "named twice";
    // Holds in both directions: a button has no field to fill, and a row of another kind must have
    // one.
    EXPECT_EQ(row.fill == nullptr, row.kind == option_kind::button) << "a value lands in a field";
    if (row.kind == option_kind::spin) {
      EXPECT_LE(row.spin_min, row.spin_max);
      char* end = nullptr;
      const long value = std::strtol(row.default_value, &end, 10);
      // The number must reach the end of the text; a default such as "100x" would stop at the x
      // and fail here.
      EXPECT_EQ(*end, '\0');
      EXPECT_GE(value, row.spin_min);
      EXPECT_LE(value, row.spin_max);
    } else {
      EXPECT_EQ(row.spin_min, 0);
      EXPECT_EQ(row.spin_max, 0);
    }
    if (row.kind == option_kind::combo) {
      // The padding makes the default match as a whole choice. With "var Always var Fail High var
      // Never", the default Always is found as " var Always var", while a bare "Fail" would not
      // be, since " High" follows it. The added " var" lets the last choice match as well.
      EXPECT_NE((std::string(" ") + row.choices + " var").find(std::string(" var ") + row.default_value + " var"),
                std::string::npos);
    } else {
      EXPECT_STREQ(row.choices, "");
    }
    if (row.kind == option_kind::check) {
      // Only these two spellings are allowed as a default, although option_bool also reads words
      // such as "yes" and "1".
      EXPECT_TRUE(std::strcmp(row.default_value, "true") == 0 || std::strcmp(row.default_value, "false") == 0);
    }
    // The row named here must not point on to another, so a second name is one step from its
    // first. The lookup is asserted because the checks after it read through the pointer.
    if (row.same_setting_as != nullptr) {
      const option_entry* first = option_find(row.same_setting_as);
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(first->same_setting_as, nullptr);
      EXPECT_EQ(first->kind, row.kind);
      EXPECT_STREQ(first->default_value, row.default_value);
      EXPECT_EQ(first->spin_min, row.spin_min);
      EXPECT_EQ(first->spin_max, row.spin_max);
      // With the same fill and the same change, a value has the same effect under either name; the
      // clamp agrees because the ranges were compared above.
      EXPECT_EQ(first->fill, row.fill);
      EXPECT_EQ(first->change, row.change);
    }
  }
}

// The defaults as a GUI reads them, byte for byte.
TEST(protocol_options, uci_listing_of_the_defaults) {
  // The largest table depends on the pointer width: 65536 in a 64-bit build, 1024 in a 32-bit one.
  const std::string hash_max = sizeof(void*) >= 8 ? "65536" : "1024";
  // The order counts as well as the text, since the whole lists are compared. Velmor Exchange
  // Bonus is left out because it can be set but is not announced.
  const std::vector<std::string> expected = {
      "option name Hash type spin default 128 min 4 max " + hash_max,
      "option name Search Time type spin default 0 min 0 max 3600",
      "option name Search Depth type spin default 0 min 0 max 20",
      "option name Ponder type check default false",
      "option name OwnBook type check default true",
      "option name BookFile type string default performance.bin",
      "option name Bitbases Path type string default c:/egbb/",
      "option name Bitbases Cache Size type spin default 16 min 16 max 1024",
      "option name MultiPV type spin default 1 min 1 max 10",
      "option name NullMove Pruning type combo default Always var Always var Fail High var Never",
      "option name NullMove Reduction type spin default 3 min 1 max 4",
      "option name Verification Search type combo default Always var Always var Endgame var Never",
      "option name Verification Reduction type spin default 5 min 1 max 6",
      "option name History Pruning type check default true",
      "option name History Threshold type spin default 70 min 0 max 100",
      "option name Futility Pruning type check default true",
      "option name Futility Margin type spin default 100 min 0 max 500",
      "option name Extended Futility Margin type spin default 200 min 0 max 900",
      "option name Delta Pruning type check default true",
      "option name Delta Margin type spin default 50 min 0 max 500",
      "option name Quiescence Check Plies type spin default 1 min 0 max 2",
      "option name Material type spin default 100 min 0 max 400",
      "option name Piece Activity type spin default 100 min 0 max 400",
      "option name Piece Square Activity type spin default 100 min 0 max 400",
      "option name King Safety type spin default 100 min 0 max 400",
      "option name Pawn Structure type spin default 100 min 0 max 400",
      "option name Passed Pawns type spin default 100 min 0 max 400",
      "option name Velmor Lazy Eval type check default true",
      "option name Velmor Lazy Eval Margin type spin default 200 min 0 max 900",
      "option name Velmor Lazy Eval Mobility Margin type spin default 125 min 0 max 900",
      "option name Velmor King Pawn Endgame Bonus type spin default 30 min 0 max 100",
      "option name Velmor Rook Pawn Endgame Penalty type spin default 10 min 0 max 100",
      "option name Number of Threads type spin default 1 min 1 max 16",
      "option name Threads type spin default 1 min 1 max 16",
      "option name Move Overhead type spin default 1000 min 0 max 5000",
      "option name Clear Hash type button",
      "option name UCI_Chess960 type check default false",
      "option name UCI_LimitStrength type check default false",
      "option name UCI_Elo type spin default 2250 min 1000 max 2250",
      "option name UCI_ShowWDL type check default false",
      "option name Random Seed type spin default 0 min 0 max 999999999",
      "option name SyzygyPath type string default <empty>",
      "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
      "option name Syzygy50MoveRule type check default true",
      "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
  };
  // Starts at a value other than 0, so that the check for 0 passes only if the run has set it.
  int status = -1;
  const std::vector<std::string> lines = uci_run_script("uci\n", &status);
  EXPECT_EQ(status, 0);
  // Asserted before the last line is indexed, which an empty output would not allow.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 1], "uciok");
  EXPECT_EQ(option_lines(lines), expected);
}

TEST(protocol_options, option_int_reads_like_strtol) {
  struct int_case {
    const char* text;
    int value;
  };
  // Reading is decimal and stops at the first character that does not fit: "7 8" gives 7 and
  // "0x10" gives 0. Text without digits gives 0, and numbers too large for an int stop at its
  // limits instead of wrapping.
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
    // Hash serves only as a place to store the text. Its range of 4 to 65536 plays no part in
    // option_int, which is why -12 comes back as it is.
    option_store("Hash", c.text);
    EXPECT_EQ(option_int("Hash"), c.value) << '"' << c.text << '"';
  }
}

TEST(protocol_options, option_spin_clamps_every_row_to_its_announced_range) {
  fresh_options();
  for (int i = 0; i < row_count(); ++i) {
    const option_entry& row = option_table[i];
    if (row.kind != option_kind::spin) continue;
    SCOPED_TRACE(row.name);
    // The sum stays within an int for the announced ranges; the largest upper end is 999999999.
    // For a 64-bit Hash the middle is (4 + 65536) / 2 = 32770.
    int lo = row.spin_min, hi = row.spin_max, mid = (lo + hi) / 2;
    struct spin_case {
      std::string text;
      int value;
    };
    // The neighbours just outside the range are computed as long long, so a limit at the edge of
    // int would not overflow. "nonsense" reads as 0 and is then clamped: 1 for Threads, 0 for
    // Search Depth.
    const spin_case cases[] = {
        {std::to_string(lo), lo},       {std::to_string(hi), hi},       {std::to_string(mid), mid},
        {std::to_string(lo - 1LL), lo}, {std::to_string(hi + 1LL), hi}, {"-2147483648", lo},
        {"99999999999999999999", hi},   {"-99999999999999999999", lo},  {"nonsense", lo > 0 ? lo : 0},
    };
    for (const spin_case& c : cases) {
      option_store(row.name, c.text.c_str());
      EXPECT_EQ(option_spin(row.name), c.value) << '"' << c.text << '"';
      // The clamp belongs to the reader, not to the store: after "17" is stored under Threads,
      // option_spin gives 16 while option_get still gives "17".
      EXPECT_STREQ(option_get(row.name), c.text.c_str()) << "stored unchanged";
    }
  }
  // Rows that are not spins read as option_int.
  option_store("BookFile", "12");
  // BookFile is a string row whose range is 0 to 0. Clamping it would give 0, so the 12 shows that
  // the range is left aside for such rows.
  EXPECT_EQ(option_spin("BookFile"), 12);
}

TEST(protocol_options, option_bool_words) {
  struct bool_case {
    const char* text;
    bool value;
  };
  // The whole text must be one of the accepted words, in any case. A trailing blank, a leading
  // zero or "on" makes it false, with no error reported.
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
  // Case is ignored but length is not, so "MultiPV " with a blank at the end is another name.
  fresh_options();
  EXPECT_STREQ(option_get("hash"), "128");
  EXPECT_STREQ(option_get("NUMBER OF THREADS"), "1");
  option_store("multipv", "3");
  EXPECT_STREQ(option_get("MultiPV"), "3");
  // Storing under an unknown name does nothing, while reading one ends the process with code 1. A
  // caller unsure of a name has to ask option_find, which returns null.
  option_store("No Such Option", "3");
  option_store("MultiPV ", "4");
  EXPECT_STREQ(option_get("MultiPV"), "3");
  // The statement runs in a child process, so its exit does not end the test run. The pattern is
  // anchored at both ends, which means the message must be all that is written to the error
  // output.
  EXPECT_EXIT(option_get("Hash "), testing::ExitedWithCode(1), "^option_get\\(\\): unknown option \"Hash \"\n$");
}

TEST(protocol_options, setoption_parsing) {
  struct setoption_case {
    const char* line;
    const char* name;   // option to look at afterwards
    const char* value;  // its expected value
  };
  // The name runs from after "name " up to " value ", and the value is all that follows, so both
  // may contain blanks and a carriage return stays in the value. The refused lines are compared
  // with 128, the default of Hash.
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
    // Resetting for each line matters for the refused ones: otherwise the 64 stored by an earlier
    // case would still be there.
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
    // Threads, OwnBook and the others must still hold their default text. The stored value is read
    // straight from the row, so no clamp or conversion can hide a change.
    const char* expected = std::strcmp(row.name, "MultiPV") == 0 ? "5" : row.default_value;
    EXPECT_STREQ(row.value, expected) << row.name;
  }
}

// Through the engine: the listing shows current values, whatever their size.
TEST(protocol_options, uci_listing_before_and_after_setoption) {
  // The value is 6004 characters long, so a fixed buffer of a few thousand on the way in or out
  // would cut it and the comparison below would fail.
  std::string long_value(6000, 'b');
  long_value += ".bin";
  int status = -1;
  // Both listings come from one run, the first with the defaults and the second with the values
  // sent in between.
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
  // The two listings must have equally many entries, or the halfway point would not be where the
  // second begins.
  ASSERT_EQ(options.size() % 2, 0u);
  const std::vector<std::string> after(options.begin() + static_cast<long>(options.size() / 2), options.end());
  // The " type " after the name keeps a longer name from matching: without it, "Velmor Lazy Eval"
  // would also fit the line of "Velmor Lazy Eval Margin".
  auto listed = [&after](const std::string& name) {
    for (const std::string& line : after)
      if (line.rfind("option name " + name + " type ", 0) == 0) return line;
    return std::string("(not listed)");
  };
  EXPECT_EQ(listed("Hash"),
            std::string("option name Hash type spin default 64 min 4 max ") + (sizeof(void*) >= 8 ? "65536" : "1024"));
  EXPECT_EQ(listed("BookFile"), "option name BookFile type string default " + long_value);
  // Spins and checks are shown as the engine reads them: a GUI parses them.
  EXPECT_EQ(listed("MultiPV"), "option name MultiPV type spin default 10 min 1 max 10");
  EXPECT_EQ(listed("Ponder"), "option name Ponder type check default true");
  EXPECT_EQ(listed("Search Depth"), "option name Search Depth type spin default 0 min 0 max 20");
  // A combo is listed with the text as stored, and its choices follow unchanged.
  EXPECT_EQ(listed("NullMove Pruning"),
            "option name NullMove Pruning type combo default Fail High var Always var Fail High "
            "var Never");
  // Setting an unannounced option is accepted but does not make it appear in the listing.
  EXPECT_EQ(listed("Velmor Exchange Bonus"), "(not listed)");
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
  // The two ends of the range differ. Too small a number is dropped in favour of the size before
  // it, 128 at the start or 32 once isready has set that up; too large a number is cut to the
  // maximum. 5 lies just inside and is taken as it is.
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
    std::vector<std::string> options = option_lines(uci_run_script(std::string(c.input) + "uci\n"));
    ASSERT_FALSE(options.empty()) << c.input;
    // Hash is the first option announced, so its line is at index 0.
    EXPECT_EQ(options[0], "option name Hash type spin default " + c.listed + " min 4 max " + max) << c.input;
  }
}

// One setting under two names: each name remembers what was last sent under
// it, a value equal to that changes nothing, and the name changed last counts
// (Scid sends the user's "Number of Threads" and then its own "Threads").
TEST(protocol_options, the_thread_name_changed_last_counts) {
  struct sequence_case {
    std::vector<const char*> lines;
    int thread_count;
  };
  // In the first case Threads gets 1, which it already holds by default, so the 4 stands. In the
  // fourth, the second 4 equals what Number of Threads last received, so the 2 sent as Threads
  // stays; a 3 in the fifth differs and wins. The last two show the clamp to 16 and to 1.
  const sequence_case cases[] = {
      {{"setoption name Number of Threads value 4", "setoption name Threads value 1"}, 4},
      {{"setoption name Threads value 4", "setoption name Number of Threads value 1"}, 4},
      {{"setoption name Number of Threads value 4", "setoption name Threads value 2"}, 2},
      {{"setoption name Number of Threads value 4", "setoption name Threads value 2",
        "setoption name Number of Threads value 4"},
       2},
      {{"setoption name Number of Threads value 4", "setoption name Threads value 2",
        "setoption name number of threads value 3"},
       3},
      {{"setoption name Threads value 3", "setoption name Threads value 1"}, 1},
      {{"setoption name THREADS value 40"}, 16},
      {{"setoption name Threads value 0"}, 1},
  };
  for (const sequence_case& c : cases) {
    // Each sequence starts with both names at 1. Without the reset, a value left from the case
    // before could turn a change into a repeat, or a repeat into a change.
    fresh_options();
    std::string trace;
    for (const char* line : c.lines) {
      setoption(line);
      trace += std::string(line) + "; ";
    }
    EXPECT_EQ(options_read().thread_count, c.thread_count) << trace;
    // Both names show the value in use.
    const option_entry& in_use = option_in_use(*option_find("Threads"));
    // Addresses are compared, not contents: asking through either name must lead to the very same
    // row, the one whose value counts.
    EXPECT_EQ(&option_in_use(*option_find("Number of Threads")), &in_use) << trace;
    EXPECT_EQ(option_spin(in_use.name), c.thread_count) << trace;
  }
  fresh_options();
}

// The table the set-up and later setoptions size: a Hash below the range is
// no size, the default at set-up and the table kept afterwards.
TEST(protocol_options, hash_size_at_set_up_and_after) {
  struct size_case {
    const char* at_set_up;
    long megabytes;  // of the table the set-up makes
    const char* afterwards;
    long then;  // of the table after the later setoption
  };
  // The second case starts with 2, which is below 4, so the set-up makes 128 megabytes, and "abc"
  // afterwards reads as 0 and leaves them. In the third, "abc" gives 128 at set-up and the later 8
  // is a valid size, so the table changes to 8.
  const size_case cases[] = {
      {"16", 16, "2", 16}, {"2", 128, "abc", 128}, {"abc", 128, "8", 8}, {"-7", 128, "4", 4}, {"5", 5, "16", 16},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.at_set_up);
    fresh_options();
    // Stored before engine_init, because the set-up takes its size from the option table.
    // init_done was cleared just above, so each case goes through set-up again.
    option_store("Hash", c.at_set_up);
    engine_init();
    // The table holds three entries more than the count computed for its megabytes, so the 3
    // belongs to each comparison.
    EXPECT_EQ(hash_table.entry_count, hash_entries_for_megabytes(c.megabytes) + 3);
    setoption(std::string("setoption name Hash value ") + c.afterwards);
    // The new size is expected as soon as setoption returns, with no isready in between; for a
    // refused value the count must be the one from set-up.
    EXPECT_EQ(hash_table.entry_count, hash_entries_for_megabytes(c.then) + 3);
  }
}
