// Search reports: the "info multipv" lines of the principal variations.
#pragma once

#include <cstdint>

#include "control/search_state.h"  // max_lines

// Room for a line's text, its ending NUL included.
constexpr int pv_text_bytes = 512;
// What one more move may add to the text: a blank and up to five characters
// (a promotion).
constexpr int pv_move_room = 6;

struct report_line {
  int move = 0;  // the first move of the line; 0 for an empty entry
  int mate = 0;  // 0, or moves to mate: positive mating, negative mated
  int depth = 0;
  int seldepth = 0;
  int value = 0;
  int bound = 0;  // the line's own bound: 1 upper, 2 lower, 3 exact
  double time_ms = 0;
  std::uint64_t nodes = 0;
  char pv_text[pv_text_bytes] = {};
};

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

// Writes the variation as text, moves separated by one blank, never more
// than pv_text_bytes - 1 characters; returns the text's length.
int report_pv_text(const std::uint16_t* pv, char* text);

// The status lines of the search as a whole: "info time ... nodes ... nps
// ... cpuload ..." from the main thread's statistics and the node and speed
// totals, then "info hashfull ...".
void report_status_lines();

// Called whenever a root search improves one of the thread's lines. Only the
// main thread's lines are printed; workers just refresh their statistics.
void report_pv(thread_record& thread);
