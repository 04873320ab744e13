// Move ordering: the staged move picker, the scoring of whole lists, and the
// per-thread ordering memory (killers, history, cut statistics).
#pragma once

#include <cstdint>

#include "board/attacks.h"
#include "board/board.h"
#include "board/movegen.h"
#include "search/thread_record.h"

// The stages a picker walks through.
enum stage_code : int {
  stage_evasions = 1,  // pre-scored evasions (generated at the start)
  stage_hash = 2,
  stage_captures = 3,
  stage_bad_captures = 4,
  stage_killers = 5,
  stage_quiets = 6,
  stage_q_evasions = 7,  // quiescence stages
  stage_q_captures = 8,
  stage_q_checks = 9,  // quiet checks
  stage_end = 10,
};

// The stage plan walked by every picker, from one of the entry points below.
inline constexpr int stage_plan[15] = {
    // main search in check (plan_main_evasions)
    stage_evasions, stage_end,
    // main search (plan_main)
    stage_hash, stage_captures, stage_killers, stage_quiets, stage_bad_captures, stage_end,
    // quiescence in check, with quiet checks, captures only
    stage_q_evasions, stage_end, stage_q_captures, stage_q_checks, stage_end, stage_q_captures, stage_end};

// Entry points into stage_plan.
constexpr int plan_main_evasions = 0;
constexpr int plan_main = 2;
constexpr int plan_quiescence_evasions = 8;
constexpr int plan_quiescence_checks = 10;
constexpr int plan_quiescence_captures = 13;

constexpr int ratio_full = 16384;  // quiet_ratio of a move with no cut history

// Ordering scores.
constexpr int order_hash_move = 32766;
constexpr int order_good_capture = 4000;
constexpr int order_bad_capture = -28000;
constexpr int order_killer1 = 4;
constexpr int order_killer2 = 2;
constexpr int order_quiet = -24000;

constexpr int max_height = 256;
constexpr int history_size = 768;

// One thread's move-ordering memory, written at the nodes of its search
// only: killers by height, and by history_index the history score and the
// count of cuts a quiet move made against the times it was tried. Its own
// cache lines, like the thread's search_thread_record.
struct alignas(cache_line_bytes) ordering_record {
  std::uint16_t killers[max_height][2];
  std::uint16_t history[history_size];
  std::uint16_t cut_hits[history_size];
  std::uint16_t cut_tries[history_size];
};

extern ordering_record ordering[max_threads];

struct move_picker {
  int depth;
  int height;
  int hash_move;
  int killer1;
  int killer2;
  int stage_index;
  int list_kind;  // stage code whose list is being handed out
  int next;
  int quiet_ratio;  // set for each move handed out
  board_state* board;
  attack_info check;
  move_list list;
  int bad_count;
  std::uint16_t bad_captures[256];
};

// Piece kind of the man on the origin times 64 plus the destination (0..63).
inline int history_index(const board_state& board, int move) {
  return code_to_kind[board.occupant[mv_from(move)]] * 64 + (move & 63);
}

// A move that is neither a promotion nor en passant and lands on an empty
// square (castling included), judged on the board before the move.
inline bool move_is_quiet(const board_state& board, int move) {
  return (move & 0x8000) == 0 && victim_on_to(board, move) == 0;
}

// Stable sort by score, highest first.
void sort_moves(move_list& list);

// Empties the thread's ordering memory: no killers, no history, every
// cut count at 1 of 1.
void ordering_reset(int thread);

// Sets up a main-search picker. In check, the evasions are generated, scored
// and sorted at once.
void picker_start(move_picker& picker, board_state& board, const attack_info& check, int depth, int height,
                  int hash_move, int thread);

// Sets up a quiescence picker at the given stage_plan entry.
void picker_start_quiescence(move_picker& picker, board_state& board, const attack_info& check, int entry);

// Next move to search, or 0 when the node has no more.
int picker_next(move_picker& picker, int thread);

void score_moves(move_list& list, const board_state& board, int height, int hash_move, int thread);

// After the move loop of a node, on the board before any of its moves.
void record_best_move(const board_state& board, int move, int depth, int height, int thread);
void record_cut(const board_state& board, const std::uint16_t* searched, int searched_count, int cut_move, int thread);

// MVV/LVA of a capture (0..29), en passant 5, quiet promotion order - 5.
int capture_order(const board_state& board, int move);
