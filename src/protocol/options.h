// The engine's settings: one static table of named options whose values are
// text, listed by uci, changed by setoption and read by name when needed.
#pragma once

struct option_entry {
  const char* name;  // nullptr ends the table
  int listed;        // 1 if uci lists the option
  const char* default_value;
  const char* type;   // "spin", "check", "string" or "combo"
  const char* range;  // rest of the uci line, possibly empty
  int spin_min;       // announced range of a spin option
  int spin_max;
  char* value;  // current value, owned
};

extern option_entry option_table[];

// Every value := a fresh copy of its default.
void option_defaults();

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

// Replaces the value of the named option with a copy of text; an unknown name
// is ignored.
void option_store(const char* name, const char* text);

// One "option name ..." line per listed row, in table order.
void option_list();

// Sizes the transposition table from "Hash"; when the system gives less
// memory than asked, says so in one "info string" line.
void hash_allocate_announced();

// Finds the option name and value text of a setoption line, writing a NUL
// after the name when a value follows it. False, with both nullptr, without
// "name ". The value is the text after a "value " that follows the name (a
// final " value" is the empty value of a trimmed line); without one, value
// is nullptr (a button, or a name alone) and the name runs to the end.
bool setoption_split(char* line, const char*& name, const char*& value);

// A command line that begins with "setoption ". The line is modified.
void handle_setoption(char* line);
