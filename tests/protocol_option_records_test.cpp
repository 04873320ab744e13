// The option values as the lower layers receive them: the records' own
// defaults are the table's, and every option lands in its own field.
#include <gtest/gtest.h>

#include "protocol/option_records.h"
#include "protocol/options.h"

namespace {

// Checks that option text turns into the right typed values. option_defaults() resets the options,
// option_store() sets one by name, and options_read() builds the eval and search records from
// them. The tables pair an option's name with a pointer to the member it should fill, so one loop
// can test a whole group of fields; a new option is covered once it has a row. The option values
// are shared by the whole process, so each case starts from the defaults and the tests leave them
// in place at the end.
struct eval_field {
  const char* option;
  int eval_weights_record::*field;
};
const eval_field eval_fields[] = {
    {"Material", &eval_weights_record::material},
    {"Piece Activity", &eval_weights_record::piece_activity},
    {"Piece Square Activity", &eval_weights_record::piece_square_activity},
    {"King Safety", &eval_weights_record::king_safety},
    {"Pawn Structure", &eval_weights_record::pawn_structure},
    {"Passed Pawns", &eval_weights_record::passed_pawns},
    {"Velmor Lazy Eval Margin", &eval_weights_record::lazy_margin},
    {"Velmor Lazy Eval Mobility Margin", &eval_weights_record::lazy_mobility_margin},
    {"Velmor Exchange Bonus", &eval_weights_record::exchange_bonus},
    {"Velmor King Pawn Endgame Bonus", &eval_weights_record::king_pawn_bonus},
    {"Velmor Rook Pawn Endgame Penalty", &eval_weights_record::rook_pawn_penalty},
};

struct search_field {
  const char* option;
  int search_options_record::*field;
};
const search_field search_fields[] = {
    {"NullMove Reduction", &search_options_record::null_reduction},
    {"Verification Reduction", &search_options_record::verification_reduction},
    {"History Threshold", &search_options_record::history_threshold},
    {"Futility Margin", &search_options_record::futility_margin},
    {"Extended Futility Margin", &search_options_record::extended_futility_margin},
    {"Delta Margin", &search_options_record::delta_margin},
    {"Quiescence Check Plies", &search_options_record::quiescence_check_plies},
};

// Exactly one of the two member pointers is set in a row, and it tells which record holds the
// flag. The loops test search first and use eval otherwise, so a row with both null would apply a
// null member pointer.
struct flag_field {
  const char* option;
  bool search_options_record::*search;
  bool eval_weights_record::*eval;
};
const flag_field flag_fields[] = {
    {"History Pruning", &search_options_record::history_pruning, nullptr},
    {"Futility Pruning", &search_options_record::futility_pruning, nullptr},
    {"Delta Pruning", &search_options_record::delta_pruning, nullptr},
    {"Velmor Lazy Eval", nullptr, &eval_weights_record::lazy_eval},
};

// The field's value when only that option is changed to the lowest value of
// its range (every one of them differs from its default).
int spin_minimum(const char* name) {
  // The table ends with a row whose name is null. Wrapping the name in std::string compares the
  // characters, not the addresses.
  for (const option_entry* row = option_table; row->name != nullptr; ++row)
    if (std::string(row->name) == name) return row->spin_min;
  // ADD_FAILURE() marks the test as failed but does not leave the function, so a value still has
  // to be returned.
  ADD_FAILURE() << "no option " << name;
  return 0;
}

}  // namespace

TEST(protocol_option_records, defaults_are_the_tables_defaults) {
  option_defaults();
  const option_records read = options_read();
  // Empty braces give the records the defaults written in their own definitions. Those and the
  // option table are two separate sources, and this test keeps them in step.
  const eval_weights_record eval{};
  const search_options_record search{};
  for (const eval_field& f : eval_fields) EXPECT_EQ(read.eval.*f.field, eval.*f.field) << f.option;
  for (const search_field& f : search_fields) EXPECT_EQ(read.search.*f.field, search.*f.field) << f.option;
  for (const flag_field& f : flag_fields) {
    if (f.search) {
      EXPECT_EQ(read.search.*f.search, search.*f.search) << f.option;
    } else {
      EXPECT_EQ(read.eval.*f.eval, eval.*f.eval) << f.option;
    }
  }
  // These two hold a pruning mode, not a number or a flag, so no table above lists them.
  EXPECT_EQ(read.search.null_move, search.null_move);
  EXPECT_EQ(read.search.verification, search.verification);
  EXPECT_EQ(read.hash_megabytes, 128);
  EXPECT_EQ(read.thread_count, 1);
}

TEST(protocol_option_records, every_option_lands_in_its_own_field) {
  for (const eval_field& f : eval_fields) {
    option_defaults();
    option_store(f.option, "-1");  // clamped to the range's minimum
    option_records changed = options_read();
    // An option wired to another field would leave this one at its default, which differs from the
    // minimum, and so fail here.
    EXPECT_EQ(changed.eval.*f.field, spin_minimum(f.option)) << f.option;
    // Once this field is back at its default, the loop below needs no exception for it: a field
    // that still differs was moved by the wrong option.
    changed.eval.*f.field = eval_weights_record{}.*f.field;
    // nothing else moved: put the field back and compare with the defaults
    for (const eval_field& g : eval_fields)
      EXPECT_EQ(changed.eval.*g.field, eval_weights_record{}.*g.field) << f.option;
  }
  for (const search_field& f : search_fields) {
    option_defaults();
    option_store(f.option, "-1");
    option_records changed = options_read();
    EXPECT_EQ(changed.search.*f.field, spin_minimum(f.option)) << f.option;
    changed.search.*f.field = search_options_record{}.*f.field;
    // The same check within the search record: with the changed field put back, each listed number
    // must equal its default.
    for (const search_field& g : search_fields)
      EXPECT_EQ(changed.search.*g.field, search_options_record{}.*g.field) << f.option;
  }
  for (const flag_field& f : flag_fields) {
    option_defaults();
    option_store(f.option, "false");
    const option_records changed = options_read();
    for (const flag_field& g : flag_fields) {
      // Two rows are the same when their addresses are, which works because both loops take
      // references into one array; a copy would have an address of its own. The flags default to
      // true, so after storing false for one option just its own row may read false.
      const bool expected = &g != &f;
      if (g.search) {
        EXPECT_EQ(changed.search.*g.search, expected) << f.option << " -> " << g.option;
      } else {
        EXPECT_EQ(changed.eval.*g.eval, expected) << f.option << " -> " << g.option;
      }
    }
  }
  // Later tests in the same process find the defaults again.
  option_defaults();
}

TEST(protocol_option_records, combos_table_size_and_threads) {
  // "Always" and "never" select modes of their own, the latter in lower case too; the other texts
  // listed here give pruning_when_tested.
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
    // Both options get the same text, which shows that they share one mapping from text to mode.
    option_store("Verification Search", c.text);
    const option_records read = options_read();
    EXPECT_EQ(read.search.null_move, c.mode) << c.text;
    EXPECT_EQ(read.search.verification, c.mode) << c.text;
  }
  // Thread counts are held within 1 to 16: "0" and "-3" give 1, "40" gives 16 and "7" stays 7. A
  // hash size of 5000 passes unchanged, and text that is no number reads as 0 megabytes, so code
  // using this field can meet a 0.
  struct count_case {
    const char* hash;
    long megabytes;
    const char* threads;
    int thread_count;
  } counts[] = {{"2", 2, "0", 1}, {"5000", 5000, "40", 16}, {"64", 64, "-3", 1}, {"x", 0, "7", 7}};
  for (const count_case& c : counts) {
    // Without the reset, a row whose text was not taken over would show the previous row's value.
    option_defaults();
    option_store("Hash", c.hash);
    option_store("Number of Threads", c.threads);
    const option_records read = options_read();
    EXPECT_EQ(read.hash_megabytes, c.megabytes) << c.hash;
    EXPECT_EQ(read.thread_count, c.thread_count) << c.threads;
  }
  option_defaults();
}
