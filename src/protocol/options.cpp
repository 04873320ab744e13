#include "protocol/options.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/bitbase_library.h"
#include "base/services.h"
#include "board/board.h"
#include "control/playing_level.h"
#include "control/search_state.h"
#include "control/workers.h"
#include "eval/evaluate.h"
#include "protocol/bitbases.h"
#include "protocol/book.h"
#include "protocol/command_loop.h"
#include "protocol/option_records.h"
#include "search/tablebase.h"
#include "search/hash_table.h"

static_assert(hash_max_megabytes == 65536 || hash_max_megabytes == 1024);
static constexpr const char* hash_range = hash_max_megabytes == 65536 ? "min 4 max 65536" : "min 4 max 1024";

option_entry option_table[] = {
    {"Hash", 1, "128", "spin", hash_range, 4, static_cast<int>(hash_max_megabytes), nullptr},
    {"Search Time", 1, "0", "spin", "min 0 max 3600", 0, 3600, nullptr},
    {"Search Depth", 1, "0", "spin", "min 0 max 20", 0, 20, nullptr},
    {"Ponder", 1, "false", "check", "", 0, 0, nullptr},
    {"OwnBook", 1, "true", "check", "", 0, 0, nullptr},
    {"BookFile", 1, "performance.bin", "string", "", 0, 0, nullptr},
    {"Bitbases Path", 1, "c:/egbb/", "string", "", 0, 0, nullptr},
    {"Bitbases Cache Size", 1, "16", "spin", "min 16 max 1024", 16, 1024, nullptr},
    {"MultiPV", 1, "1", "spin", "min 1 max 10", 1, 10, nullptr},
    {"NullMove Pruning", 1, "Always", "combo", "var Always var Fail High var Never", 0, 0, nullptr},
    {"NullMove Reduction", 1, "3", "spin", "min 1 max 4", 1, 4, nullptr},
    {"Verification Search", 1, "Always", "combo", "var Always var Endgame var Never", 0, 0, nullptr},
    {"Verification Reduction", 1, "5", "spin", "min 1 max 6", 1, 6, nullptr},
    {"History Pruning", 1, "true", "check", "", 0, 0, nullptr},
    {"History Threshold", 1, "70", "spin", "min 0 max 100", 0, 100, nullptr},
    {"Futility Pruning", 1, "true", "check", "", 0, 0, nullptr},
    {"Futility Margin", 1, "100", "spin", "min 0 max 500", 0, 500, nullptr},
    {"Extended Futility Margin", 1, "200", "spin", "min 0 max 900", 0, 900, nullptr},
    {"Delta Pruning", 1, "true", "check", "", 0, 0, nullptr},
    {"Delta Margin", 1, "50", "spin", "min 0 max 500", 0, 500, nullptr},
    {"Quiescence Check Plies", 1, "1", "spin", "min 0 max 2", 0, 2, nullptr},
    {"Material", 1, "100", "spin", "min 0 max 400", 0, 400, nullptr},
    {"Piece Activity", 1, "100", "spin", "min 0 max 400", 0, 400, nullptr},
    {"Piece Square Activity", 1, "100", "spin", "min 0 max 400", 0, 400, nullptr},
    {"King Safety", 1, "100", "spin", "min 0 max 400", 0, 400, nullptr},
    {"Pawn Structure", 1, "100", "spin", "min 0 max 400", 0, 400, nullptr},
    {"Passed Pawns", 1, "100", "spin", "min 0 max 400", 0, 400, nullptr},
    {"Velmor Lazy Eval", 1, "true", "check", "", 0, 0, nullptr},
    {"Velmor Lazy Eval Margin", 1, "200", "spin", "min 0 max 900", 0, 900, nullptr},
    {"Velmor Lazy Eval Mobility Margin", 1, "125", "spin", "min 0 max 900", 0, 900, nullptr},
    {"Velmor Exchange Bonus", 0, "20", "spin", "min 0 max 100", 0, 100, nullptr},
    {"Velmor King Pawn Endgame Bonus", 1, "30", "spin", "min 0 max 100", 0, 100, nullptr},
    {"Velmor Rook Pawn Endgame Penalty", 1, "10", "spin", "min 0 max 100", 0, 100, nullptr},
    {"Number of Threads", 1, "1", "spin", "min 1 max 16", 1, 16, nullptr},
    // The names testers, bots and GUIs set without asking the engine.
    {"Threads", 1, "1", "spin", "min 1 max 16", 1, 16, nullptr},
    {"Move Overhead", 1, "1000", "spin", "min 0 max 5000", 0, 5000, nullptr},
    {"Clear Hash", 1, "", "button", "", 0, 0, nullptr},
    {"UCI_Chess960", 1, "false", "check", "", 0, 0, nullptr},
    {"UCI_LimitStrength", 1, "false", "check", "", 0, 0, nullptr},
    {"UCI_Elo", 1, "2700", "spin", "min 800 max 2700", level_elo_min, level_elo_max, nullptr},
    {"UCI_ShowWDL", 1, "false", "check", "", 0, 0, nullptr},
    {"Random Seed", 1, "0", "spin", "min 0 max 999999999", 0, 999999999, nullptr},
    {"SyzygyPath", 1, "<empty>", "string", "", 0, 0, nullptr},
    {"SyzygyProbeDepth", 1, "1", "spin", "min 1 max 100", 1, 100, nullptr},
    {"Syzygy50MoveRule", 1, "true", "check", "", 0, 0, nullptr},
    {"SyzygyProbeLimit", 1, "7", "spin", "min 0 max 7", 0, 7, nullptr},
    {nullptr, 0, nullptr, nullptr, nullptr, 0, 0, nullptr},
};

static char* copy_text(const char* text) {
  std::size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(my_malloc(size));
  std::memcpy(copy, text, size);
  return copy;
}

static option_entry* find_option(const char* name) {
  for (option_entry* row = option_table; row->name != nullptr; ++row) {
    if (text_equal_nocase(row->name, name)) return row;
  }
  return nullptr;
}

void option_defaults() {
  for (option_entry* row = option_table; row->name != nullptr; ++row) {
    std::free(row->value);
    row->value = copy_text(row->default_value);
  }
}

const char* option_get(const char* name) {
  const option_entry* row = find_option(name);
  if (row == nullptr) fatal_error("option_get(): unknown option \"%s\"\n", name);
  // Readers may run before start-up has set the defaults (unit tests).
  return row->value != nullptr ? row->value : row->default_value;
}

int option_int(const char* name) {
  long number = std::strtol(option_get(name), nullptr, 10);
  if (number > INT_MAX) return INT_MAX;
  if (number < INT_MIN) return INT_MIN;
  return static_cast<int>(number);
}

int option_spin(const char* name) {
  const option_entry* row = find_option(name);
  int number = option_int(name);
  if (std::strcmp(row->type, "spin") != 0) return number;
  if (number < row->spin_min) return row->spin_min;
  if (number > row->spin_max) return row->spin_max;
  return number;
}

bool option_bool(const char* name) {
  const char* text = option_get(name);
  return text_equal_nocase(text, "true") || text_equal_nocase(text, "yes") || text_equal_nocase(text, "1");
}

void option_store(const char* name, const char* text) {
  option_entry* row = find_option(name);
  if (row == nullptr) return;
  char* copy = copy_text(text);
  std::free(row->value);
  row->value = copy;
}

// The megabytes the table was last sized for; 0 while none was, when it is
// (or will be) the default size.
static long hash_megabytes_in_use = 0;

// A Hash below the range is never taken: at set-up it means the default
// size, afterwards the table stays as it is. Either way the size in use is
// what the listing shows.
static long hash_listed_megabytes(const option_entry& row) {
  const int asked = option_spin(row.name);
  if (option_int(row.name) >= hash_min_megabytes) return asked;
  return hash_megabytes_in_use > 0 ? hash_megabytes_in_use : std::strtol(row.default_value, nullptr, 10);
}

void option_list() {
  for (const option_entry* row = option_table; row->name != nullptr; ++row) {
    if (!row->listed) continue;
    const char* value = row->value != nullptr ? row->value : row->default_value;
    // A GUI parses the default of a spin as a number and of a check as a
    // word: show the value as the engine reads it, not the stored text.
    char number[24];
    if (std::strcmp(row->type, "spin") == 0) {
      if (text_equal_nocase(row->name, "Hash"))
        std::snprintf(number, sizeof number, "%ld", hash_listed_megabytes(*row));
      else
        std::snprintf(number, sizeof number, "%d", option_spin(row->name));
      value = number;
    } else if (std::strcmp(row->type, "check") == 0) {
      value = option_bool(row->name) ? "true" : "false";
    }
    if (std::strcmp(row->type, "button") == 0) {
      send_line("option name %s type button", row->name);
    } else if (row->range[0] != '\0') {
      send_line("option name %s type %s default %s %s", row->name, row->type, value, row->range);
    } else {
      send_line("option name %s type %s default %s", row->name, row->type, value);
    }
  }
}

// The weights and tables derived from options; run at the end of every
// setoption, whatever the line held.
static void rerun_setups() {
  book_close();
  if (option_bool("OwnBook")) book_open();
  eval_apply_weights(options_read().eval);
  thread_tables_clear();
  board_refresh_pst(search_limits.board);
}

void hash_allocate_announced() {
  const long megabytes_wanted = options_read().hash_megabytes;
  const std::size_t wanted = hash_entries_for_megabytes(megabytes_wanted);
  const std::size_t obtained = hash_allocate(megabytes_wanted);
  if (megabytes_wanted >= hash_min_megabytes)
    hash_megabytes_in_use = megabytes_wanted < hash_max_megabytes ? megabytes_wanted : hash_max_megabytes;
  auto megabytes = [](std::size_t entries) { return static_cast<unsigned long>(entries * sizeof(hash_cell) >> 20); };
  if (obtained < wanted)
    send_line("info string Hash %lu MB is more than the system gives, using %lu MB", megabytes(wanted),
              megabytes(obtained));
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

namespace {

// "Threads" and "Number of Threads" are one setting under two names.
bool names_thread_count(const char* name) {
  return text_equal_nocase(name, "Threads") || text_equal_nocase(name, "Number of Threads");
}

}  // namespace

void handle_setoption(char* line) {
  const char* name = nullptr;
  const char* value = nullptr;
  if (!setoption_split(line, name, value) || name[0] == '\0') {
    send_line("info string setoption without an option name");
  } else {
    const option_entry* row = find_option(name);
    if (row == nullptr) {
      const std::size_t length = std::strlen(name);
      send_line("info string unknown option %.*s", static_cast<int>(text_cut_length(name, length, echo_limit)),
                name);
    } else if (std::strcmp(row->type, "button") == 0) {
      if (text_equal_nocase(name, "Clear Hash") && init_done) engine_forget_games();
    } else if (value != nullptr) {
      // Whichever of the two thread names was set last counts.
      if (names_thread_count(name)) {
        option_store("Threads", value);
        option_store("Number of Threads", value);
      } else {
        option_store(name, value);
      }
      if (text_equal_nocase(name, "Bitbases Path") || text_equal_nocase(name, "Bitbases Cache Size")) {
        bitbases_report(bitbases_open(option_get("Bitbases Path"), option_spin("Bitbases Cache Size")),
                        option_get("Bitbases Path"));
      }
      if (text_equal_nocase(name, "SyzygyPath")) {
        tablebase_configure(options_read().tablebase);
        const char* path = option_get("SyzygyPath");
        const tablebase_summary found = tablebase_load(path);
        if (path[0] != '\0' && std::strcmp(path, "<empty>") != 0)
          send_line("info string Syzygy tables: %d WDL and %d DTZ found, up to %d men", found.wdl_tables,
                    found.dtz_tables, found.men);
      } else if (text_equal_nocase(name, "SyzygyProbeLimit") || text_equal_nocase(name, "SyzygyProbeDepth") ||
                 text_equal_nocase(name, "Syzygy50MoveRule")) {
        tablebase_configure(options_read().tablebase);
      }
      if (init_done) {
        const option_records records = options_read();
        if (text_equal_nocase(name, "Hash") && records.hash_megabytes >= hash_min_megabytes) {
          hash_allocate_announced();  // releases the old table first
        }
        if (names_thread_count(name) && records.thread_count != thread_count) thread_pool_resize(records.thread_count);
      }
    }
  }
  rerun_setups();
  // A book that silently fails to open plays as if there were none.
  if (value != nullptr && (text_equal_nocase(name, "BookFile") || text_equal_nocase(name, "OwnBook"))) {
    if (!option_bool("OwnBook"))
      send_line("info string book off");
    else if (book_is_open())
      send_line("info string book %s opened, %lld entries", option_get("BookFile"),
                static_cast<long long>(book_entry_count));
    else
      send_line("info string book %s not opened", option_get("BookFile"));
  }
}
