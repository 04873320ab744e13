// Search reports: what a search has to tell (its principal variations, the
// start and end of each depth, the root move searched, the status of the
// whole search) handed as plain records to the report sink the owner of
// the search installs. No text is made here: the sink writes it.
#pragma once

#include <cstdint>

#include "control/search_state.h"   // max_lines, max_pv_length
#include "control/win_draw_loss.h"  // wdl_record

// One principal variation as a report shows it.
struct report_line {
  int move = 0;  // the first move of the line; 0 for an empty entry
  int mate = 0;  // 0, or moves to mate: positive mating, negative mated
  int depth = 0;
  int seldepth = 0;
  int value = 0;
  int bound = 0;  // the line's own bound: 1 upper, 2 lower, 3 exact
  double time_ms = 0;
  std::uint64_t nodes = 0;  // of every thread, when the line was found
  bool has_wdl = false;     // the win/draw/loss estimate is shown
  wdl_record wdl;
  std::uint16_t pv[max_pv_length] = {};  // the variation, ending with no_move
};

// The summary of a finished depth.
struct report_depth_record {
  int depth = 0;
  int seldepth = 0;
  double time_ms = 0;
  std::uint64_t nodes = 0;  // of every thread
  double nps = 0;           // nodes of every thread per second of the search
};

// One block of principal variations as a report shows them.
struct report_block_record {
  const report_line* const* lines = nullptr;  // best first
  int count = 0;                              // >= 1
  bool has_tbhits = false;                    // endgame tables are loaded
  std::uint64_t tbhits = 0;                   // their hits in this search, every thread
};

// The status of the search as a whole.
struct report_status_record {
  double time_ms = 0;
  std::uint64_t nodes = 0;  // of every thread
  double nps = 0;
  double cpu_load_permille = 0;  // of the main thread
  double hash_full_permille = 0;
  bool has_tbhits = false;  // endgame tables are loaded
  std::uint64_t tbhits = 0;
};

// Where reports go: plain functions, installed by the owner of the search
// while no search runs. Until then every report is dropped.
struct report_sink_record {
  // Depth d begins.
  void (*depth_started)(int depth);
  // Depth d is finished: its summary.
  void (*depth_done)(const report_depth_record& depth);
  // The root move now searched, and its place in the root list from 1.
  void (*current_move)(int move, int number);
  // One block of principal variations.
  void (*lines)(const report_block_record& block);
  // The status of the whole search.
  void (*status)(const report_status_record& status);
};

extern report_sink_record report_sink;

// A sink that drops every report (the sink at start-up).
report_sink_record report_sink_silent();

// One entry per principal variation, kept by line index; printed as a copy
// sorted by value.
extern report_line report_lines[max_lines];

// Whether each line carries the win/draw/loss estimate of its score, and
// whether the root is a draw the engine knows (then 0/1000/0 but for mate
// scores); both set before each search.
extern bool report_show_wdl;
extern bool report_root_known_draw;

// Empties every entry, and those of the previous depth (done at every go).
void report_lines_clear();

// The lines one report shows, best first: lines 0..k of current (the depth
// being searched) in order of value, then the lines of the previous depth
// (previous_size of them in previous, best first) whose first move heads none of those, until count
// lines are chosen or none is left. Each root move appears at most once.
// Writes pointers into current and previous to block; returns how many.
int report_block(const report_line* current, int k, const report_line* previous, int previous_size, int count,
                 const report_line** block);

// Mate distance in moves for a score: 0 for a normal score.
int report_mate_distance(int value);

// The status of the search as a whole, from the main thread's statistics
// and the node and speed totals of every thread, to the sink.
void report_status();

// The start of depth d, to the sink.
void report_depth_started(int depth);

// The summary of depth d just finished by the main thread, to the sink.
void report_depth_done(const thread_record& main, int depth);

// The root move searched and its index in the root list, to the sink.
void report_current_move(int move, int index);

// Called whenever a root search improves one of the thread's lines. Only the
// main thread's lines are reported, as a block (report_block) to the sink
// unless the search is quiet; workers just refresh their statistics.
void report_pv(thread_record& thread);
