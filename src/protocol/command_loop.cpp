#include "protocol/command_loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/input_lines.h"
#include "base/services.h"
#include "board/board.h"
#include "control/search_state.h"
#include "control/workers.h"
#include "eval/evaluate.h"
#include "protocol/best_move.h"
#include "protocol/book.h"
#include "protocol/cli.h"
#include "protocol/engine_settings.h"
#include "protocol/go.h"
#include "protocol/options.h"
#include "protocol/position_command.h"
#include "protocol/refusal.h"
#include "protocol/uci_poll.h"
#include "search/hash_table.h"

session_state session;

namespace {

// now_real() when the line being executed arrived; 0 for a line that did
// not come through the input queue.
double line_arrival = 0;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The line's first word equals word.
bool first_word_is(const char* line, const char* word) {
  const std::size_t length = std::strlen(word);
  return std::strncmp(line, word, length) == 0 && (line[length] == '\0' || line[length] == ' ');
}

// The second word of the line, or "" (the line's own NUL).
const char* second_word(const char* line) {
  while (*line != '\0' && *line != ' ') ++line;
  while (*line == ' ') ++line;
  return line;
}

// "d": the root as a diagram with its FEN and key, for a person at the
// console checking what the engine believes the position is.
void show_board(const board_state& board) {
  static const char separator[] = "  +---+---+---+---+---+---+---+---+";
  send_line("%s", separator);
  for (int rank = 11; rank >= 4; --rank) {
    char row[40];
    int n = 0;
    row[n++] = static_cast<char>('1' + rank - 4);
    row[n++] = ' ';
    for (int file = 4; file <= 11; ++file) {
      const int piece = board.occupant[sq_make(file, rank)];
      row[n++] = '|';
      row[n++] = ' ';
      row[n++] = piece == code_empty ? ' ' : piece_letters[code_to_kind[piece]];
      row[n++] = ' ';
    }
    row[n++] = '|';
    row[n] = '\0';
    send_line("%s", row);
    send_line("%s", separator);
  }
  send_line("    a   b   c   d   e   f   g   h");
  char fen[board_fen_size];
  board_to_fen(board, fen);
  send_line("Fen: %s", fen);
  send_line("Key: %016llx", static_cast<unsigned long long>(board.hash_key));
}

// "go perft DEPTH": the perft tool's lines for the root. The count runs as
// a search does: the commands waiting on the input are run as it goes, so
// isready is answered, quit and end of input end the engine, and stop ends
// the count after the moves already counted, without their total.
void go_perft(const char* line) {
  const char* argument = second_word(second_word(line));
  char text[16];
  int length = 0;
  while (argument[length] != '\0' && argument[length] != ' ' && length < 15) {
    text[length] = argument[length];
    ++length;
  }
  text[length] = '\0';
  int depth = 0;
  if (!perft_read_depth(text, depth)) {
    send_line("info string go perft needs a depth of 0 to 1000");
    return;
  }
  static board_state perft_root;  // the root itself stays untouched
  perft_root = search_limits.board;
  threads[0].search.stop.store(false, std::memory_order_relaxed);
  session.searching = true;
  const bool whole = perft_divide_print(perft_root, depth, uci_poll_commands);
  session.searching = false;
  threads[0].search.stop.store(false, std::memory_order_relaxed);
  if (!whole) send_line("info string go perft stopped");
}

}  // namespace

char* command_line_trim(char* line) {
  while (is_blank(*line)) ++line;
  std::size_t length = std::strlen(line);
  while (length > 0 && is_blank(line[length - 1])) --length;
  line[length] = '\0';
  return line;
}

static void quit_now() {
  workers_exit();
  process_exit(0);
}

void command_execute(char* raw_line) {
  // A GUI on Windows ends its lines with "\r\n", and some pad them with
  // blanks: every command is read from the line without either.
  char* line = command_line_trim(raw_line);
  if (*line == '\0') return;
  if (first_word_is(line, "debug") || first_word_is(line, "register")) return;
  if (first_word_is(line, "go")) {
    if (session.searching || session.bestmove_pending) return;
    if (first_word_is(second_word(line), "perft")) {
      go_perft(line);
      return;
    }
    // The clock of the go runs from the moment its line arrived: a set-up
    // it waits for, and any command it queued behind, count against its
    // time as they do on the GUI's clock.
    const double started = line_arrival != 0 ? line_arrival : now_real();
    if (!init_done) engine_init();
    run_go_command(line, started, session);
    return;
  }
  if (first_word_is(line, "isready")) {
    // The moment a GUI waits for the engine: the table's pages are set up
    // here rather than in the next search.
    if (!session.searching && !session.bestmove_pending) {
      if (!init_done) engine_init();
      hash_settle();
    }
    send_line("readyok");
    return;
  }
  if (first_word_is(line, "ponderhit")) {
    if (session.searching) {
      search_limits.infinite = false;
      session.hold_bestmove = false;
    } else if (session.bestmove_pending) {
      report_best_move(session.level);
      session.bestmove_pending = false;
    }
    return;
  }
  if (first_word_is(line, "position")) {
    if (session.searching || session.bestmove_pending) return;
    if (!init_done) engine_init();
    handle_position(search_limits.board, line, options_read().chess960);
    return;
  }
  if (first_word_is(line, "quit")) quit_now();
  if (first_word_is(line, "setoption")) {
    handle_setoption(line, session.searching || session.bestmove_pending);
    return;
  }
  if (first_word_is(line, "stop")) {
    if (session.searching) {
      for (thread_record& thread : threads) thread.search.stop = true;
      session.hold_bestmove = false;
    } else if (session.bestmove_pending) {
      report_best_move(session.level);
      session.bestmove_pending = false;
    }
    return;
  }
  if (first_word_is(line, "uci")) {
    send_line("id name Velmor 3.0");
    send_line("id author the Velmor authors");
    option_list(hash_megabytes_in_use());
    send_line("uciok");
    return;
  }
  if (first_word_is(line, "ucinewgame")) {
    if (session.searching || session.bestmove_pending || !init_done) return;
    engine_forget_games();
    return;
  }
  // Console commands, as peers offer them.
  if (first_word_is(line, "d")) {
    show_board(search_limits.board);
    return;
  }
  if (first_word_is(line, "eval")) {
    if (session.searching || session.bestmove_pending) return;
    if (!init_done) engine_init();
    eval_report_print(search_limits.board);
    return;
  }
  // Silence would leave a user guessing whether the engine heard a typo.
  std::size_t word = 0;
  while (line[word] != '\0' && line[word] != ' ') ++word;
  send_line("info string unknown command %.*s", static_cast<int>(text_cut_length(line, word, echo_limit)), line);
}

void command_step() {
  input_item item = input_next();
  switch (item.kind) {
    case input_kind::line:
      line_arrival = item.arrival;
      command_execute(item.text.data());
      line_arrival = 0;
      return;
    case input_kind::dropped:
      send_line("info string a line longer than %llu bytes was ignored",
                static_cast<unsigned long long>(input_line_limit));
      return;
    case input_kind::end: process_exit(0);
    case input_kind::failure: fatal_error("command_step(): reading the input: %s\n", item.text.c_str());
  }
}

void engine_startup() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  book_seed(static_cast<std::uint64_t>(std::time(nullptr)));
  send_line("Velmor 3.0 UCI chess engine, by the Velmor authors");
  send_line("Plays over the UCI protocol; see README.md for options and tools");
  option_defaults();
  // The rule tables of the board (squares, pieces, attacks, castling masks
  // and keys) are compile-time constants: nothing to build here.
  hash_clear();
  // Before any command: a plain notice, as the banner is.
  if (engine_load_bitbases() == egbb_status::not_loaded) send_line("EgbbProbe not Loaded!");
  init_done = false;
  session = session_state{};
  search_reset();
  board_from_fen(search_limits.board, start_fen);
  // From here on a running search answers the commands waiting on the input.
  uci_poll_install(command_step);
}
