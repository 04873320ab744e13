// The option values as the lower layers receive them: the defaults as
// shipped, and every option landing in its own field.
#include <gtest/gtest.h>

#include "protocol/options.h"

namespace {

// Each with the value it ships with: the play every build is checked against.
struct eval_field {
  const char* option;
  // A pointer to member lets one loop read, change and put back whichever field a row names. The
  // row is the only link between the option's name and its field, so a wrong pairing here would
  // fail the test rather than pass unseen.
  int eval_weights_record::*field;
  int shipped;
};
const eval_field eval_fields[] = {
    {"Material", &eval_weights_record::material, 100},
    {"Piece Activity", &eval_weights_record::piece_activity, 100},
    {"Piece Square Activity", &eval_weights_record::piece_square_activity, 100},
    {"King Safety", &eval_weights_record::king_safety, 100},
    {"Pawn Structure", &eval_weights_record::pawn_structure, 100},
    {"Passed Pawns", &eval_weights_record::passed_pawns, 100},
    {"Velmor Lazy Eval Margin", &eval_weights_record::lazy_margin, 200},
    {"Velmor Lazy Eval Mobility Margin", &eval_weights_record::lazy_mobility_margin, 125},
    {"Velmor Exchange Bonus", &eval_weights_record::exchange_bonus, 20},
    {"Velmor King Pawn Endgame Bonus", &eval_weights_record::king_pawn_bonus, 30},
    {"Velmor Rook Pawn Endgame Penalty", &eval_weights_record::rook_pawn_penalty, 10},
};

struct search_field {
  const char* option;
  // Points into the search record, so it is applied to read.search; a field of the evaluation
  // record has another type and would not compile here.
  int search_options_record::*field;
  int shipped;
};
const search_field search_fields[] = {
    {"NullMove Reduction", &search_options_record::null_reduction, 3},
    {"Verification Reduction", &search_options_record::verification_reduction, 5},
    {"History Threshold", &search_options_record::history_threshold, 70},
    {"Futility Margin", &search_options_record::futility_margin, 100},
    {"Extended Futility Margin", &search_options_record::extended_futility_margin, 200},
    {"Delta Margin", &search_options_record::delta_margin, 50},
    {"Quiescence Check Plies", &search_options_record::quiescence_check_plies, 1},
};

struct protocol_field {
  const char* option;
  // These fields sit directly in option_records, so the pointer is applied to the whole record and
  // not to one of its parts.
  int option_records::*field;
  int shipped;
};
const protocol_field protocol_fields[] = {
    {"Number of Threads", &option_records::thread_count, 1},
    {"MultiPV", &option_records::multipv, 1},
    {"Search Time", &option_records::search_time_seconds, 0},
    {"Search Depth", &option_records::search_depth, 0},
    {"Move Overhead", &option_records::move_overhead_ms, 1000},
    {"Bitbases Cache Size", &option_records::bitbases_cache_megabytes, 16},
};

// One of the two pointers is set in each row and the other is null. A null pointer to member tests
// false, which is how the loops pick the record to look in.
struct flag_field {
  const char* option;
  bool search_options_record::*search;
  bool eval_weights_record::*eval;
};
// Every one of them ships switched on.
const flag_field flag_fields[] = {
    {"History Pruning", &search_options_record::history_pruning, nullptr},
    {"Futility Pruning", &search_options_record::futility_pruning, nullptr},
    {"Delta Pruning", &search_options_record::delta_pruning, nullptr},
    {"Velmor Lazy Eval", nullptr, &eval_weights_record::lazy_eval},
};

// The field's value when only that option is changed to the lowest value of
// its range (every one of them differs from its default).
int spin_minimum(const char* name) {
  const option_entry* row = option_find(name);
  // ADD_FAILURE records the failure and lets the function go on, which a function returning int
  // needs: the ASSERT macros return without a value. The check below then yields 0 instead of
  // reading through null.
  if (row == nullptr) ADD_FAILURE() << "no option " << name;
  return row != nullptr ? row->spin_min : 0;
}

int spin_maximum(const char* name) {
  const option_entry* row = option_find(name);
  if (row == nullptr) ADD_FAILURE() << "no option " << name;
  return row != nullptr ? row->spin_max : 0;
}

}  // namespace

TEST(protocol_option_records, defaults_are_as_shipped) {
  // The option table is shared by the tests of the process, so it is reset before the defaults are
  // read.
  option_defaults();
  const option_records read = options_read();
  for (const eval_field& f : eval_fields) EXPECT_EQ(read.eval.*f.field, f.shipped) << f.option;
  for (const search_field& f : search_fields) EXPECT_EQ(read.search.*f.field, f.shipped) << f.option;
  for (const protocol_field& f : protocol_fields) EXPECT_EQ(read.*f.field, f.shipped) << f.option;
  for (const flag_field& f : flag_fields) EXPECT_TRUE(f.search ? read.search.*f.search : read.eval.*f.eval) << f.option;
  // The two modes, the table size, the flags below and the texts do not fit the int tables above,
  // so they are checked one by one.
  EXPECT_EQ(read.search.null_move, pruning_always);
  EXPECT_EQ(read.search.verification, pruning_always);
  EXPECT_EQ(read.hash_megabytes, 128);
  EXPECT_FALSE(read.ponder);
  EXPECT_TRUE(read.own_book);
  EXPECT_FALSE(read.chess960);
  EXPECT_STREQ(read.book_file, "performance.bin");
  EXPECT_STREQ(read.bitbases_path, "c:/egbb/");
}

TEST(protocol_option_records, every_option_lands_in_its_own_field) {
  for (const eval_field& f : eval_fields) {
    option_defaults();
    option_store(f.option, "-1");  // clamped to the range's minimum
    // This is a local copy: putting the field back further down changes the copy and leaves the
    // stored option alone.
    option_records changed = options_read();
    EXPECT_EQ(changed.eval.*f.field, spin_minimum(f.option)) << f.option;
    // With its own field restored, a value that also landed elsewhere stands out: were Material to
    // write piece_activity too, that field would read 0 against the shipped 100.
    changed.eval.*f.field = f.shipped;
    // nothing else moved: put the field back and compare with the defaults
    for (const eval_field& g : eval_fields) EXPECT_EQ(changed.eval.*g.field, g.shipped) << f.option;
  }
  for (const search_field& f : search_fields) {
    option_defaults();
    // -1 lies below each range, so the minimum comes back: 1 for NullMove Reduction, shipped as 3,
    // and 0 for Delta Margin, shipped as 50.
    option_store(f.option, "-1");
    option_records changed = options_read();
    EXPECT_EQ(changed.search.*f.field, spin_minimum(f.option)) << f.option;
    changed.search.*f.field = f.shipped;
    for (const search_field& g : search_fields) EXPECT_EQ(changed.search.*g.field, g.shipped) << f.option;
  }
  // The upper end is used here because several of these options ship at their minimum. Number of
  // Threads ships at 1 with the range 1 to 16, so a clamp to 1 would look like no change, while 16
  // shows.
  for (const protocol_field& f : protocol_fields) {
    option_defaults();
    option_store(f.option, "99999999");  // clamped to the range's maximum
    option_records changed = options_read();
    EXPECT_EQ(changed.*f.field, spin_maximum(f.option)) << f.option;
    changed.*f.field = f.shipped;
    for (const protocol_field& g : protocol_fields) EXPECT_EQ(changed.*g.field, g.shipped) << f.option;
  }
  for (const flag_field& f : flag_fields) {
    option_defaults();
    option_store(f.option, "false");
    const option_records changed = options_read();
    for (const flag_field& g : flag_fields) {
      // Rows are told apart by address. Since the flags ship switched on, the one just stored is
      // expected false and the others true.
      const bool expected = &g != &f;
      if (g.search) {
        EXPECT_EQ(changed.search.*g.search, expected) << f.option << " -> " << g.option;
      } else {
        EXPECT_EQ(changed.eval.*g.eval, expected) << f.option << " -> " << g.option;
      }
    }
  }
  // Leaves the defaults behind for whichever test runs next in this process.
  option_defaults();
}

// The combo words match without regard to case, as "never" shows, and a text that is neither
// Always nor Never reads as pruning_when_tested, the empty one included. Both options get each
// word, even one that only the other announces.
TEST(protocol_option_records, combos_table_size_and_threads) {
  struct combo_case {
    const char* text;
    pruning_mode mode;
  } combos[] = {{"Always", pruning_always},
                {"never", pruning_never},
                {"Fail High", pruning_when_tested},
                {"Endgame", pruning_when_tested},
                {"", pruning_when_tested}};
  for (const combo_case& c : combos) {
    option_defaults();
    option_store("NullMove Pruning", c.text);
    option_store("Verification Search", c.text);
    const option_records read = options_read();
    EXPECT_EQ(read.search.null_move, c.mode) << c.text;
    EXPECT_EQ(read.search.verification, c.mode) << c.text;
  }
  // The record carries the Hash number as read, without the range: 2 stays 2 below the minimum of
  // 4, and "x" gives 0. The thread count is clamped to 1 to 16, so 0 and -3 give 1 and 40 gives
  // 16.
  struct count_case {
    const char* hash;
    long megabytes;
    const char* threads;
    int thread_count;
  } counts[] = {{"2", 2, "0", 1}, {"5000", 5000, "40", 16}, {"64", 64, "-3", 1}, {"x", 0, "7", 7}};
  for (const count_case& c : counts) {
    option_defaults();
    option_store("Hash", c.hash);
    option_store("Number of Threads", c.threads);
    const option_records read = options_read();
    EXPECT_EQ(read.hash_megabytes, c.megabytes) << c.hash;
    EXPECT_EQ(read.thread_count, c.thread_count) << c.threads;
  }
  option_defaults();
}
