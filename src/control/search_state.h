// State of a search: the shared limits, one record per thread (its search
// part, board, clock, root list and result lines), and the main thread's
// iterative deepening.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "board/movegen.h"
#include "board/types.h"
#include "eval/score.h"
#include "search/thread_record.h"

constexpr int max_lines = 10;                    // principal variations per thread
constexpr int max_pv_length = max_search_plies;  // moves in one variation, no_move included

constexpr int bound_upper_line = 1;  // line value <= alpha of its window
constexpr int bound_lower_line = 2;  // line value >= beta
constexpr int bound_exact_line = 3;

// Iterative deepening's fixed numbers, those that are not options.
constexpr int last_iteration = 63;         // the deepest iteration of any search
constexpr int full_window_last_depth = 4;  // aspiration windows from the next depth on
constexpr int aspiration_first_step = 16;  // the window's half-width at its first use

struct search_limits_record {
  board_state board;                  // the root position; set by position, searched by go
  move_list root_moves;               // legal moves of board, built by go
  std::atomic<bool> infinite{false};  // never stop by own limits (ponder, infinite)
  bool has_depth_limit = false;
  int max_depth = 0;
  int multipv = 0;  // lines wanted minus one (0..9); -1 without legal move
  std::atomic<bool> workers_exit{false};
  bool has_time_limit = false;
  double time_planned = 0;  // seconds
  double time_max = 0;      // seconds
  bool quiet = false;       // no info or bestmove lines (bench)
  // now_real() when the go's line was read, so that the set-up the go waited
  // for counts against its limits; 0: the clock starts with the search.
  double start_time = 0;
  // Nodes of all threads together at which the search ends; 0: no limit.
  std::uint64_t node_limit = 0;
};

struct search_timer {
  double start_real = 0;
  double start_cpu = 0;
  double elapsed_real = 0;
  double elapsed_cpu = 0;
  bool running = false;
};

struct root_state_record {
  move_list list;  // root moves with their latest scores
  int depth = 0;
  int current_move_index = 0;
};

struct pv_line_record {
  int move = 0;
  int value = 0;
  int bound = 0;
  int depth = 0;
  std::uint16_t pv[max_pv_length] = {};
};

// Everything one search thread owns: the search part the search frames
// receive (counters, stop flag, ordering memory, evaluation tables), then
// control's part: the thread's board, clock, statistics and flags, its root
// list and its result lines. Records start on their own cache lines, so
// that no two threads ever write to the same line.
struct thread_record {
  search_thread_record search;
  board_state board;  // the thread's working board
  search_timer timer;
  int pv_index = 0;
  double time = 0;
  relaxed_value<double> speed;
  double cpu_load = 0;
  double last_report_time = 0;           // of the main thread's last status lines
  std::atomic<bool> abort_armed{false};  // a poll may abort: the first line is complete
  std::atomic<bool> done{false};         // the worker finished its search (release)
  std::atomic<bool> exited{false};       // the worker left its thread body (release)
  root_state_record root;
  pv_line_record lines[max_lines];
};
static_assert(alignof(thread_record) % cache_line_bytes == 0);

extern search_limits_record search_limits;
// By index: 0 is the main thread. Each record's search part is registered
// in search_thread_parts from the start of the process.
extern thread_record threads[max_threads];

// The record whose search part this is.
inline thread_record& record_of(search_thread_record& part) { return threads[part.index]; }

// Number of search threads, 1..max_threads (main thread included).
extern int thread_count;

// Clears limits, and every thread's flags, counters and result lines,
// before a go.
void search_reset();

// Clears the thread's flags, counters, root state and every result line:
// what a new search must not inherit.
void thread_record_clear(thread_record& thread);

// The thread as at start-up: thread_record_clear, and its ordering memory,
// line index, depth and quiescence check plies afresh (from the search
// parameters already set). Its evaluation tables stay as they are.
void thread_record_reset(thread_record& thread);

// Evaluation tables for threads 0..count-1 (count brought into
// 1..max_threads), kept where they exist, all emptied; every other
// thread's tables are released. When memory runs out the threads from the
// first one left without tables on get none, and the count that have them
// is returned: no thread may search without. Thread 0 always searches, so
// its tables failing ends the process, as my_malloc.
int thread_tables_allocate(int count);

// Empties every thread's evaluation tables: needed whenever the weights
// their entries were made with change.
void thread_tables_clear();

// Sets the node limit of the search about to start (0: none) and every
// thread's poll interval from it and the time limits already set. After
// search_reset and the time limits.
void search_limit_nodes(std::uint64_t limit);

// Refreshes time, speed and cpu_load of the thread from its timer.
void status_update(thread_record& thread);

// Starts the thread's stopwatch from zero.
void timer_start(thread_record& thread);

// Starts the thread's stopwatch as if it had started at start_real (a
// now_real() reading not in the future); 0 means now.
void timer_start_from(thread_record& thread, double start_real);

// Sum over the running threads, read without synchronisation.
std::uint64_t nodes_total();
// Nodes per second of the whole search: nodes_total over the main thread's
// time (as of its last status_update); 0 before any time has passed.
double speed_total();
