#include "protocol/engine_settings.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/bitbase_library.h"
#include "base/services.h"
#include "board/board.h"
#include "control/search_state.h"
#include "control/workers.h"
#include "eval/evaluate.h"
#include "protocol/bitbases.h"
#include "protocol/book.h"
#include "protocol/info_lines.h"
#include "protocol/options.h"
#include "protocol/refusal.h"
#include "search/hash_table.h"
#include "search/history.h"
#include "search/tablebase.h"

bool init_done = false;

namespace {

long megabytes_in_use = 0;

// Sizes the transposition table from "Hash"; when the system gives less
// memory than asked, says so in one "info string" line.
void hash_allocate_announced(long megabytes_wanted) {
  const std::size_t wanted = hash_entries_for_megabytes(megabytes_wanted);
  const std::size_t obtained = hash_allocate(megabytes_wanted);
  if (megabytes_wanted >= hash_min_megabytes)
    megabytes_in_use = megabytes_wanted < hash_max_megabytes ? megabytes_wanted : hash_max_megabytes;
  auto megabytes = [](std::size_t entries) { return static_cast<unsigned long>(entries * sizeof(hash_cell) >> 20); };
  if (obtained < wanted)
    send_line("info string Hash %lu MB is more than the system gives, using %lu MB", megabytes(wanted),
              megabytes(obtained));
}

// A pool short of the threads asked for (memory or the system refused the
// rest) searches with fewer: the GUI is told, as for the Hash.
void threads_announce(int wanted) {
  if (thread_count < wanted)
    send_line("info string Threads %d is more than the system gives, using %d", wanted, thread_count);
}

// The book as "OwnBook" and "BookFile" ask: closed, and opened again when
// the book is on.
void book_reopen(const option_records& records) {
  book_close();
  if (records.own_book) book_open_file(records.book_file);
}

void eval_weights_apply(const option_records& records) {
  eval_apply_weights(records.eval);
  // Cached entries carry the weights they were made with.
  thread_tables_clear();
  board_refresh_pst(search_limits.board);
}

// What a change of one option needs, for the bits of its row; the table,
// the threads and the forgetting only once the set-up has built them.
void run_change(unsigned change) {
  const option_records records = options_read();
  if (change & change_bitbases) bitbases_report(engine_load_bitbases(), records.bitbases_path);
  if (change & (change_tablebase_rules | change_tablebase_files)) tablebase_configure(records.tablebase);
  if (change & change_tablebase_files) {
    const tablebase_summary found = tablebase_load(records.syzygy_path);
    for (const std::string& note : found.notes) send_line("info string %s", note.c_str());
    const char* path = records.syzygy_path;
    if (path[0] != '\0' && std::strcmp(path, "<empty>") != 0)
      send_line("info string Syzygy tables: %d WDL and %d DTZ found, up to %d men", found.wdl_tables, found.dtz_tables,
                found.men);
  }
  if (init_done && (change & change_hash_size) && records.hash_megabytes >= hash_min_megabytes)
    hash_allocate_announced(records.hash_megabytes);  // releases the old table first
  if (init_done && (change & change_thread_count) && records.thread_count != thread_count) {
    thread_pool_resize(records.thread_count);
    threads_announce(records.thread_count);
  }
  if (init_done && (change & change_clear_tables)) engine_forget_games();
  if (change & change_eval_weights) eval_weights_apply(records);
  if (change & change_book) {
    book_reopen(records);
    // A book that silently fails to open plays as if there were none.
    if (!records.own_book)
      send_line("info string book off");
    else if (book_is_open())
      send_line("info string book %s opened, %lld entries", records.book_file,
                static_cast<long long>(book_entry_count));
    else
      send_line("info string book %s not opened", records.book_file);
  }
}

// Echoed names are cut, so that a runaway line cannot flood the GUI.
int echoed_length(const char* name) { return static_cast<int>(text_cut_length(name, std::strlen(name), echo_limit)); }

}  // namespace

void engine_init() {
  if (init_done) return;
  init_done = true;
  // Every search this process runs reports as info lines.
  info_lines_install();
  const option_records records = options_read();
  thread_count = records.thread_count;
  book_reopen(records);
  // A Hash below the range is no size: the set-up takes the default.
  const long default_megabytes = std::atol(option_find("Hash")->default_value);
  hash_allocate_announced(records.hash_megabytes >= hash_min_megabytes ? records.hash_megabytes : default_megabytes);
  // The tables before the stacks, as at every rebuild of the pool.
  thread_count = thread_tables_allocate(thread_count);
  eval_weights_apply(records);
  tablebase_configure(records.tablebase);
  search_limits.workers_exit = false;
  workers_create();
  thread_tables_allocate(thread_count);
  threads_announce(records.thread_count);
}

void engine_forget_games() {
  hash_clear();
  thread_tables_clear();
  for (thread_record& thread : threads) ordering_reset(thread.search.ordering);
}

egbb_status engine_load_bitbases() {
  const option_records records = options_read();
  return bitbases_open(records.bitbases_path, records.bitbases_cache_megabytes);
}

long hash_megabytes_in_use() { return megabytes_in_use; }

void handle_setoption(char* line, bool search_runs) {
  const char* name = nullptr;
  const char* value = nullptr;
  if (!setoption_split(line, name, value) || name[0] == '\0') {
    send_line("info string setoption without an option name");
    return;
  }
  option_entry* row = option_find(name);
  if (row == nullptr) {
    send_line("info string unknown option %.*s", echoed_length(name), name);
    return;
  }
  // The tables, threads, book and weights are in use, and a value read at
  // the start of a search would not be this search's: nothing changes.
  if (search_runs) {
    send_line("info string option %s not changed: a search is running", row->name);
    return;
  }
  // A name alone sets nothing; a button acts without a value.
  const bool is_button = row->kind == option_kind::button;
  if (!is_button && value == nullptr) return;
  // A GUI that sends every option at each start resends what it sent
  // before: that must not undo a change made under the setting's other name.
  if (!is_button && std::strcmp(value, row->value != nullptr ? row->value : row->default_value) == 0) return;
  if (!is_button) option_store(row->name, value);
  run_change(row->change);
}
