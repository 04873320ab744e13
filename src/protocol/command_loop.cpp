#include "protocol/command_loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/board.h"
#include "control/search_state.h"
#include "control/workers.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/piece_square.h"
#include "protocol/bitbases.h"
#include "protocol/best_move.h"
#include "protocol/book.h"
#include "protocol/go.h"
#include "protocol/options.h"
#include "protocol/position_command.h"
#include "protocol/services.h"
#include "search/hash_table.h"

std::uint8_t init_done = 0;
std::uint8_t searching = 0;
std::uint8_t hold_bestmove = 0;
std::uint8_t bestmove_pending = 0;

static bool begins_with(const char* line, const char* word) {
  return std::strncmp(line, word, std::strlen(word)) == 0;
}

void engine_init() {
  if (init_done) return;
  init_done = 1;
  // Below 1 would leave no per-thread tables at all.
  int threads = option_int("Number of Threads");
  if (threads > max_threads) threads = max_threads;
  if (threads < 1) threads = 1;
  thread_count = threads;
  if (book_file != nullptr) book_close();
  if (option_bool("OwnBook")) book_open();
  hash_allocate();
  pawn_setup();
  pawn_tables_allocate(thread_count);
  material_setup();
  material_tables_allocate(thread_count);
  build_sq_bonus();
  board_refresh_pst(search_limits.board);
  eval_setup();
  search_limits.workers_exit = 0;
  workers_create();
}

static void quit_now() {
  workers_exit();
  process_exit(0);
}

void command_execute(char* line) {
  if (begins_with(line, "debug ")) return;
  if (begins_with(line, "go ")) {
    if (searching || bestmove_pending) return;
    if (!init_done) engine_init();
    parse_go(line);
    return;
  }
  if (std::strcmp(line, "isready") == 0) {
    if (!searching && !bestmove_pending && !init_done) engine_init();
    send_line("readyok");
    return;
  }
  if (std::strcmp(line, "ponderhit") == 0) {
    if (searching) {
      search_limits.infinite = 0;
      hold_bestmove = 0;
    } else if (bestmove_pending) {
      report_best_move();
      bestmove_pending = 0;
    }
    return;
  }
  if (begins_with(line, "position ")) {
    if (searching || bestmove_pending) return;
    if (!init_done) engine_init();
    handle_position(search_limits.board, line, option_bool("UCI_Chess960"));
    return;
  }
  if (std::strcmp(line, "quit") == 0) quit_now();
  if (begins_with(line, "setoption ")) {
    if (searching || bestmove_pending) return;
    handle_setoption(line);
    return;
  }
  if (std::strcmp(line, "stop") == 0) {
    if (searching) {
      for (thread_slot_record& slot : thread_slot) slot.stop = 1;
      hold_bestmove = 0;
    } else if (bestmove_pending) {
      report_best_move();
      bestmove_pending = 0;
    }
    return;
  }
  if (std::strcmp(line, "uci") == 0) {
    send_line("id name Velmor 3.0");
    send_line("id author the Velmor authors");
    option_list();
    send_line("uciok");
    return;
  }
  if (std::strcmp(line, "ucinewgame") == 0) {
    if (searching || bestmove_pending || !init_done) return;
    hash_clear();
    return;
  }
}

void command_step() {
  char line_buffer[65536];
  my_file_read_line(line_buffer, sizeof(line_buffer));
  command_execute(line_buffer);
}

void engine_startup() {
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  std::puts("Velmor 3.0 UCI chess engine, by the Velmor authors");
  std::puts("Plays over the UCI protocol; see README.md for options and tools");
  option_defaults();
  // The rule tables of the board (squares, pieces, attacks, castling masks
  // and keys) are compile-time constants: nothing to build here.
  hash_clear();
  egbb_load("c:/egbb/", 16);
  init_done = 0;
  searching = 0;
  hold_bestmove = 0;
  bestmove_pending = 0;
  search_reset();
  board_from_fen(search_limits.board, start_fen);
}
