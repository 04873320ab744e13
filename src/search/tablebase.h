// The Syzygy endgame tables: loading them from the directories of a path,
// and the exact win/draw/loss and distance-to-zeroing of board positions,
// with captures, en passant and the side a DTZ file leaves out resolved by
// short searches of their own. Loading happens only while no search runs;
// probing is read-only and safe from every search thread at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/types.h"
#include "search/thread_record.h"

// The tables' settings, filled by the protocol layer from its option table,
// which holds the defaults.
struct tablebase_options_record {
  int probe_depth;       // least remaining depth at which the search probes
  bool fifty_move_rule;  // cursed wins and blessed losses are draws
  int probe_limit;       // most men the search probes
};

// The settings the search reads; set only while no search runs, by
// tablebase_configure (until then nothing is probed).
extern tablebase_options_record tablebase_options;

// Takes the settings (the probe limit cut to 0..tb_max_men) and derives
// tablebase_probe_men from them and the loaded tables.
void tablebase_configure(const tablebase_options_record& options);

// Most men of a position the search may probe: the loaded WDL tables' most
// men, cut to probe_limit; 0 while no table is loaded, so that one compare
// at a node skips everything.
extern int tablebase_probe_men;

// Most men of any loaded WDL table (0: none).
extern int tablebase_largest;

// A result beyond every static score and below the mate scores, in the
// table's form for known results (search/hash_table.h reads it at a height).
constexpr int tablebase_win_value = 29743;

// What tablebase_load found.
struct tablebase_summary {
  int wdl_tables = 0;
  int dtz_tables = 0;
  int men = 0;  // most men among them
  // One text for each directory missing and each file skipped, with the
  // reason, for the caller to show.
  std::vector<std::string> notes;
};

// Closes every table, then opens the tables found in the directories of
// paths (separated by path_list_separator(); empty or "<empty>": none).
// Skips each directory missing and each file unreadable, truncated or
// corrupt, with a note of it in the summary, and returns the counts.
tablebase_summary tablebase_load(const char* paths);

// Closes every table.
void tablebase_unload();

// Win/draw/loss of the position for the side to move, as if its fifty-move
// counter were zero: 2 win, 1 cursed win (drawn by the fifty-move rule),
// 0 draw, -1 blessed loss, -2 loss. False when the position has castling
// rights, more men than the tables, a table missing or corrupt data. The
// board is searched on and given back unchanged.
bool tablebase_wdl(board_state& board, int& wdl);

// Distance to zeroing of the position in plies, signed for the side to
// move: 1..100 a win, above 100 a cursed win, 0 a draw, -1..-100 a loss,
// below -100 a blessed loss (the counter taken as zero). May be one ply
// more than the truth where the tables round. False as tablebase_wdl.
bool tablebase_dtz(board_state& board, int& dtz);

// The table of one material class, for tests and the fuzz target: the WDL
// and DTZ files loaded for the men of the position, or null.
struct tb_file;
const tb_file* tablebase_wdl_file(const board_state& board);
const tb_file* tablebase_dtz_file(const board_state& board);

// Positions each thread's search looked up in the tables, one cache line
// per thread.
struct alignas(cache_line_bytes) tablebase_hit_counter {
  relaxed_value<std::uint64_t> hits;
};
extern tablebase_hit_counter tablebase_hits[max_threads];

// The tables found corrupt while probing since the last call, each named
// once ("Syzygy table PATH is corrupt, no longer probed"), for the caller to
// show. Such a table gives no more results. Main thread, no search running.
std::vector<std::string> tablebase_damage_notes();

// Sum of the threads' counters.
std::uint64_t tablebase_hits_total();
