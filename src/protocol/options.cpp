#include "protocol/options.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/services.h"
#include "board/types.h"
#include "control/playing_level.h"
#include "search/hash_table.h"

namespace {

// How a row's text becomes a field, chosen by the field's type.
void read_value(const option_entry& row, int& field) { field = option_spin(row.name); }
void read_value(const option_entry& row, bool& field) { field = option_bool(row.name); }
void read_value(const option_entry& row, const char*& field) { field = option_get(row.name); }
// "Always" and "Never" as written (any case); any other text, the combo's
// middle choice included, is the tested mode.
void read_value(const option_entry& row, pruning_mode& field) {
  const char* text = option_get(row.name);
  field = text_equal_nocase(text, "Always")  ? pruning_always
          : text_equal_nocase(text, "Never") ? pruning_never
                                             : pruning_when_tested;
}

// The fills of the four parts of the records: member names the field.
template <auto member>
void search_field(option_records& records, const option_entry& row) {
  read_value(row, records.search.*member);
}
template <auto member>
void eval_field(option_records& records, const option_entry& row) {
  read_value(row, records.eval.*member);
}
template <auto member>
void tablebase_field(option_records& records, const option_entry& row) {
  read_value(row, records.tablebase.*member);
}
template <auto member>
void protocol_field(option_records& records, const option_entry& row) {
  read_value(row, records.*member);
}

// The table size keeps the number as sent, unclamped: below the range it
// means "no new size" (see engine_settings).
void hash_field(option_records& records, const option_entry& row) { records.hash_megabytes = option_int(row.name); }

// The rows by kind, so that each reads as one line of the table.
constexpr option_entry spin(const char* name, const char* default_value, int min, int max, option_fill fill,
                            unsigned change = change_nothing) {
  option_entry row;
  row.name = name;
  row.kind = option_kind::spin;
  row.default_value = default_value;
  row.spin_min = min;
  row.spin_max = max;
  row.fill = fill;
  row.change = change;
  return row;
}

constexpr option_entry check(const char* name, const char* default_value, option_fill fill,
                             unsigned change = change_nothing) {
  option_entry row;
  row.name = name;
  row.kind = option_kind::check;
  row.default_value = default_value;
  row.fill = fill;
  row.change = change;
  return row;
}

constexpr option_entry combo(const char* name, const char* default_value, const char* choices, option_fill fill) {
  option_entry row;
  row.name = name;
  row.kind = option_kind::combo;
  row.default_value = default_value;
  row.choices = choices;
  row.fill = fill;
  return row;
}

constexpr option_entry text(const char* name, const char* default_value, option_fill fill, unsigned change) {
  option_entry row;
  row.name = name;
  row.kind = option_kind::string;
  row.default_value = default_value;
  row.fill = fill;
  row.change = change;
  return row;
}

constexpr option_entry button(const char* name, unsigned change) {
  option_entry row;
  row.name = name;
  row.kind = option_kind::button;
  row.change = change;
  return row;
}

// Accepted by setoption, not shown by uci.
constexpr option_entry unlisted(option_entry row) {
  row.listed = false;
  return row;
}

// The second name of a setting already in the table.
constexpr option_entry second_name_of(const char* other, option_entry row) {
  row.same_setting_as = other;
  return row;
}

constexpr int threads_max = 16;
static_assert(threads_max == max_threads, "the announced range is the pool's");

using sr = search_options_record;
using er = eval_weights_record;
using tr = tablebase_options_record;
using pr = option_records;

}  // namespace

// One row per option, in the order uci lists them:
//   kind(name, default, [min, max | choices], field it fills, change to run)
// The kind is spin, check, combo, text (a string) or button; a field is
// search_field, eval_field, tablebase_field or protocol_field of a member of
// its record.
option_entry option_table[] = {
    spin("Hash", "128", hash_min_megabytes, hash_max_megabytes, hash_field, change_hash_size),
    spin("Search Time", "0", 0, 3600, protocol_field<&pr::search_time_seconds>),
    spin("Search Depth", "0", 0, 20, protocol_field<&pr::search_depth>),
    check("Ponder", "false", protocol_field<&pr::ponder>),
    check("OwnBook", "true", protocol_field<&pr::own_book>, change_book),
    text("BookFile", "performance.bin", protocol_field<&pr::book_file>, change_book),
    text("Bitbases Path", "c:/egbb/", protocol_field<&pr::bitbases_path>, change_bitbases),
    spin("Bitbases Cache Size", "16", 16, 1024, protocol_field<&pr::bitbases_cache_megabytes>, change_bitbases),
    spin("MultiPV", "1", 1, 10, protocol_field<&pr::multipv>),
    combo("NullMove Pruning", "Always", "var Always var Fail High var Never", search_field<&sr::null_move>),
    spin("NullMove Reduction", "3", 1, 4, search_field<&sr::null_reduction>),
    combo("Verification Search", "Always", "var Always var Endgame var Never", search_field<&sr::verification>),
    spin("Verification Reduction", "5", 1, 6, search_field<&sr::verification_reduction>),
    check("History Pruning", "true", search_field<&sr::history_pruning>),
    spin("History Threshold", "70", 0, 100, search_field<&sr::history_threshold>),
    check("Futility Pruning", "true", search_field<&sr::futility_pruning>),
    spin("Futility Margin", "100", 0, 500, search_field<&sr::futility_margin>),
    spin("Extended Futility Margin", "200", 0, 900, search_field<&sr::extended_futility_margin>),
    check("Delta Pruning", "true", search_field<&sr::delta_pruning>),
    spin("Delta Margin", "50", 0, 500, search_field<&sr::delta_margin>),
    spin("Quiescence Check Plies", "1", 0, 2, search_field<&sr::quiescence_check_plies>),
    spin("Material", "100", 0, 400, eval_field<&er::material>, change_eval_weights),
    spin("Piece Activity", "100", 0, 400, eval_field<&er::piece_activity>, change_eval_weights),
    spin("Piece Square Activity", "100", 0, 400, eval_field<&er::piece_square_activity>, change_eval_weights),
    spin("King Safety", "100", 0, 400, eval_field<&er::king_safety>, change_eval_weights),
    spin("Pawn Structure", "100", 0, 400, eval_field<&er::pawn_structure>, change_eval_weights),
    spin("Passed Pawns", "100", 0, 400, eval_field<&er::passed_pawns>, change_eval_weights),
    check("Velmor Lazy Eval", "true", eval_field<&er::lazy_eval>, change_eval_weights),
    spin("Velmor Lazy Eval Margin", "200", 0, 900, eval_field<&er::lazy_margin>, change_eval_weights),
    spin("Velmor Lazy Eval Mobility Margin", "125", 0, 900, eval_field<&er::lazy_mobility_margin>, change_eval_weights),
    unlisted(spin("Velmor Exchange Bonus", "20", 0, 100, eval_field<&er::exchange_bonus>, change_eval_weights)),
    spin("Velmor King Pawn Endgame Bonus", "30", 0, 100, eval_field<&er::king_pawn_bonus>, change_eval_weights),
    spin("Velmor Rook Pawn Endgame Penalty", "10", 0, 100, eval_field<&er::rook_pawn_penalty>, change_eval_weights),
    spin("Number of Threads", "1", 1, threads_max, protocol_field<&pr::thread_count>, change_thread_count),
    // The name testers, bots and GUIs set without asking the engine.
    second_name_of("Number of Threads",
                   spin("Threads", "1", 1, threads_max, protocol_field<&pr::thread_count>, change_thread_count)),
    spin("Move Overhead", "1000", 0, 5000, protocol_field<&pr::move_overhead_ms>),
    button("Clear Hash", change_clear_tables),
    check("UCI_Chess960", "false", protocol_field<&pr::chess960>),
    check("UCI_LimitStrength", "false", protocol_field<&pr::limit_strength>),
    spin("UCI_Elo", "2250", level_elo_min, level_elo_max, protocol_field<&pr::elo>),
    check("UCI_ShowWDL", "false", protocol_field<&pr::show_wdl>),
    spin("Random Seed", "0", 0, 999999999, protocol_field<&pr::random_seed>),
    text("SyzygyPath", "<empty>", protocol_field<&pr::syzygy_path>, change_tablebase_files),
    spin("SyzygyProbeDepth", "1", 1, 100, tablebase_field<&tr::probe_depth>, change_tablebase_rules),
    check("Syzygy50MoveRule", "true", tablebase_field<&tr::fifty_move_rule>, change_tablebase_rules),
    spin("SyzygyProbeLimit", "7", 0, 7, tablebase_field<&tr::probe_limit>, change_tablebase_rules),
    option_entry{},
};

namespace {

char* copy_text(const char* text) {
  std::size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(my_malloc(size));
  std::memcpy(copy, text, size);
  return copy;
}

// Counts the changes, so that of two names of a setting the later wins.
unsigned long last_change = 0;

const option_entry& known_row(const char* name) {
  const option_entry* row = option_find(name);
  if (row == nullptr) fatal_error("option_get(): unknown option \"%s\"\n", name);
  return *row;
}

}  // namespace

option_entry* option_find(const char* name) {
  for (option_entry* row = option_table; row->name != nullptr; ++row) {
    if (text_equal_nocase(row->name, name)) return row;
  }
  return nullptr;
}

void option_defaults() {
  for (option_entry* row = option_table; row->name != nullptr; ++row) {
    std::free(row->value);
    row->value = copy_text(row->default_value);
    row->changed_at = 0;
  }
  last_change = 0;
}

const char* option_get(const char* name) {
  const option_entry& row = known_row(name);
  // Readers may run before start-up has set the defaults (unit tests).
  return row.value != nullptr ? row.value : row.default_value;
}

int option_int(const char* name) {
  long number = std::strtol(option_get(name), nullptr, 10);
  if (number > INT_MAX) return INT_MAX;
  if (number < INT_MIN) return INT_MIN;
  return static_cast<int>(number);
}

int option_spin(const char* name) {
  const option_entry& row = known_row(name);
  int number = option_int(name);
  if (row.kind != option_kind::spin) return number;
  if (number < row.spin_min) return row.spin_min;
  if (number > row.spin_max) return row.spin_max;
  return number;
}

bool option_bool(const char* name) {
  const char* text = option_get(name);
  return text_equal_nocase(text, "true") || text_equal_nocase(text, "yes") || text_equal_nocase(text, "1");
}

void option_store(const char* name, const char* text) {
  option_entry* row = option_find(name);
  if (row == nullptr) return;
  char* copy = copy_text(text);
  std::free(row->value);
  row->value = copy;
  row->changed_at = ++last_change;
}

const option_entry& option_in_use(const option_entry& row) {
  // Either row of the pair may name the other.
  const option_entry* other = nullptr;
  if (row.same_setting_as != nullptr) {
    other = option_find(row.same_setting_as);
  } else {
    for (const option_entry* r = option_table; r->name != nullptr && other == nullptr; ++r)
      if (r->same_setting_as != nullptr && text_equal_nocase(r->same_setting_as, row.name)) other = r;
  }
  return other != nullptr && other->changed_at > row.changed_at ? *other : row;
}

option_records options_read() {
  option_records records{};
  for (const option_entry* row = option_table; row->name != nullptr; ++row) {
    // A setting under two names is read once, from the name changed last.
    if (row->fill != nullptr && &option_in_use(*row) == row) row->fill(records, *row);
  }
  return records;
}

void option_list(long hash_megabytes_in_use) {
  for (const option_entry* row = option_table; row->name != nullptr; ++row) {
    if (!row->listed) continue;
    const option_entry& shown = option_in_use(*row);
    const char* value = option_get(shown.name);
    // A GUI parses the default of a spin as a number and of a check as a
    // word: show the value as the engine reads it, not the stored text.
    char number[24];
    switch (row->kind) {
      case option_kind::spin: {
        int listed = option_spin(shown.name);
        // A Hash below the range is never taken: at set-up it means the
        // default size, afterwards the table stays as it is. Either way
        // the size in use is what the listing shows.
        if ((row->change & change_hash_size) != 0 && option_int(shown.name) < hash_min_megabytes)
          listed = hash_megabytes_in_use > 0 ? static_cast<int>(hash_megabytes_in_use) : std::atoi(row->default_value);
        std::snprintf(number, sizeof number, "%d", listed);
        send_line("option name %s type spin default %s min %d max %d", row->name, number, row->spin_min, row->spin_max);
        break;
      }
      case option_kind::check:
        send_line("option name %s type check default %s", row->name, option_bool(shown.name) ? "true" : "false");
        break;
      case option_kind::combo:
        send_line("option name %s type combo default %s %s", row->name, value, row->choices);
        break;
      case option_kind::string: send_line("option name %s type string default %s", row->name, value); break;
      case option_kind::button: send_line("option name %s type button", row->name); break;
    }
  }
}

bool setoption_split(char* line, const char*& name, const char*& value) {
  name = nullptr;
  value = nullptr;
  char* name_at = std::strstr(line, "name ");
  if (name_at == nullptr) return false;
  char* value_at = std::strstr(line, "value ");
  // A trimmed line loses the blank after a final "value": an empty value.
  const std::size_t length = std::strlen(line);
  if (value_at == nullptr && length >= 6 && std::strcmp(line + length - 6, " value") == 0) value_at = line + length - 5;
  name = name_at + 5;
  // No value part: a button, or a name alone.
  if (value_at == nullptr || value_at < name_at) return true;
  value_at[-1] = '\0';
  value = value_at[5] == '\0' ? value_at + 5 : value_at + 6;
  // "name value x": the name starts past the NUL written above; it is then
  // the empty text and matches no option.
  if (name > value_at - 1) name = value_at - 1;
  return true;
}
