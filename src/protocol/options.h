// The engine's settings: one table that declares every option once - its
// name, kind, default, range, the record field it fills and what a change
// of it must set in motion - and holds the value last sent under each name.
// To add an option, add one row to option_table (options.cpp), and a field
// to option_records when something below protocol reads it.
#pragma once

#include "protocol/option_records.h"

enum class option_kind { spin, check, combo, string, button };

// What must follow a change of an option's value beyond storing it, as a
// set of bits; engine_settings runs them. change_nothing: the value is read
// where it is used (at the next go, say).
enum option_change : unsigned {
  change_nothing = 0,
  change_eval_weights = 1u << 0,     // the evaluation's weights and tables rebuilt
  change_hash_size = 1u << 1,        // the transposition table resized
  change_thread_count = 1u << 2,     // the thread pool resized
  change_book = 1u << 3,             // the book closed and reopened
  change_bitbases = 1u << 4,         // the bitbase library reloaded
  change_clear_tables = 1u << 5,     // what earlier games taught forgotten (a button)
  change_tablebase_rules = 1u << 6,  // the Syzygy probe settings taken
  change_tablebase_files = 1u << 7,  // the Syzygy tables loaded, and the settings taken
};

struct option_entry;

// Writes a row's value, read by the row's kind, into its field of records.
using option_fill = void (*)(option_records& records, const option_entry& row);

struct option_entry {
  // The declaration.
  const char* name = nullptr;  // nullptr ends the table
  option_kind kind = option_kind::string;
  const char* default_value = "";  // as text, as setoption would send it
  int spin_min = 0;                // announced range of a spin
  int spin_max = 0;
  const char* choices = "";  // a combo's "var A var B ..."
  bool listed = true;        // uci lists the option
  option_fill fill = nullptr;
  unsigned change = change_nothing;
  // Another name of the same setting (the row of that name fills the same
  // field); of the two, the name changed last counts. nullptr: none.
  const char* same_setting_as = nullptr;

  // The state: the text last sent under this name (owned; nullptr until
  // option_defaults), and when it was last changed (0: never).
  char* value = nullptr;
  unsigned long changed_at = 0;
};

extern option_entry option_table[];

// Every value := a fresh copy of its default, none of them changed.
void option_defaults();

// The row of a name (case-insensitive), or nullptr.
option_entry* option_find(const char* name);

// Current value text of a named option (case-insensitive); fatal if unknown.
const char* option_get(const char* name);

// The value read with strtol in base 10, as an int (text without digits
// gives 0; a number beyond int saturates).
int option_int(const char* name);

// option_int clamped to the announced min..max of a spin row; the value the
// engine's consumers of spin options read, so that no stored text can
// overflow a weight, overrun a table or exhaust memory. Other rows: option_int.
int option_spin(const char* name);

// True for "true", "yes" or "1" (case-insensitive), else false.
bool option_bool(const char* name);

// Replaces the value of the named option with a copy of text and makes it
// the name changed last; an unknown name is ignored. Nothing else follows:
// the caller runs what the change needs (engine_settings does for setoption).
void option_store(const char* name, const char* text);

// The row whose value a setting uses: the row itself, or the other name of
// its setting when that one was changed later.
const option_entry& option_in_use(const option_entry& row);

// Every record, from the values in use (spin values clamped to their
// announced range, as option_spin reads them).
option_records options_read();

// One "option name ..." line per listed row, in table order, each showing
// the value in use; hash_listed_megabytes gives what Hash shows.
void option_list(long hash_listed_megabytes);

// Finds the option name and value text of a setoption line, writing a NUL
// after the name when a value follows it. False, with both nullptr, without
// "name ". The value is the text after a "value " that follows the name (a
// final " value" is the empty value of a trimmed line); without one, value
// is nullptr (a button, or a name alone) and the name runs to the end.
bool setoption_split(char* line, const char*& name, const char*& value);
