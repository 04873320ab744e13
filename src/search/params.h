// Search parameters set at every search start, and the late-move
// reduction table.
#pragma once

#include <array>

#include "board/board.h"
#include "board/movegen.h"
#include "search/thread_record.h"

// Null move and verification search: always, only where a test allows it
// (null move: the static score fails high; verification: endgames), never.
enum pruning_mode : int { pruning_always = 0, pruning_when_tested = 1, pruning_never = 2 };

// The search's settings as the user chose them (percent for the threshold);
// filled by the protocol from its option table, which holds the defaults;
// read by search_setup.
struct search_options_record {
  pruning_mode null_move;
  int null_reduction;  // 1..4
  pruning_mode verification;
  int verification_reduction;  // 1..6
  bool history_pruning;
  int history_threshold;  // percent, 0..100
  bool futility_pruning;
  int futility_margin;
  int extended_futility_margin;
  bool delta_pruning;
  int delta_margin;
  int quiescence_check_plies;  // 0..2
};

extern bool null_move_enabled;
extern bool null_move_fail_high;
extern int null_reduction;
extern bool verification_enabled;
extern bool verification_endgame;
extern int verification_reduction;
extern bool history_reductions;
extern int history_threshold;  // 16384 = 100 %
extern bool futility_pruning;
extern int futility_margin;
extern int extended_futility_margin;
extern bool delta_pruning;
extern int delta_margin;
extern int quiescence_check_plies;  // each thread copies it at its start

// Late-move reductions by depth and by moves searched (both 0..63):
// floor(ln depth x ln moves / 3) where that is at least 1, else 0. A
// constant, the same on every platform.
using reduction_table_type = std::array<std::array<int, 64>, 64>;
extern const reduction_table_type reduction_table;

// The parameters shared by all threads, from the options record. Runs once
// per go, before any thread searches; the values stay read-only while
// threads search.
void search_setup(const search_options_record& options);

// Per thread, at the start of its search: the check-ply fields and the
// starting order of the thread's root list.
void search_setup_thread(move_list& list, const board_state& board, search_thread_record& thread);

// The root list in ascending order of origin, destination, promotion piece,
// then reordered by the ordering scores with the table's move first.
void root_order(move_list& list, const board_state& board, search_thread_record& thread);
