#include "protocol/go.h"

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/services.h"
#include "board/board.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "control/playing_level.h"
#include "control/report.h"
#include "control/search_start.h"
#include "control/search_state.h"
#include "eval/recognisers.h"
#include "protocol/best_move.h"
#include "protocol/book.h"
#include "protocol/options.h"
#include "protocol/refusal.h"
#include "search/search.h"
#include "search/tablebase.h"

namespace {

// Base-10 conversion without error report, as GUIs expect of a lenient
// engine; kept inside int so that later arithmetic cannot overflow.
int token_int(const char* token) {
  long value = std::strtol(token, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

double token_seconds(const char* token) { return static_cast<double>(std::strtol(token, nullptr, 10)) * 0.001; }

const char* skip_blanks(const char* p) {
  while (*p == ' ') ++p;
  return p;
}

const char* token_end(const char* p) {
  while (*p != '\0' && *p != ' ') ++p;
  return p;
}

// A number as the keywords take it: an optional sign, then a digit (what
// follows the digits is ignored, as strtol does).
bool begins_number(const char* token) {
  if (*token == '+' || *token == '-') ++token;
  return *token >= '0' && *token <= '9';
}

bool token_is(const char* token, const char* end, const char* word) {
  std::size_t length = static_cast<std::size_t>(end - token);
  return std::strlen(word) == length && std::strncmp(token, word, length) == 0;
}

}  // namespace

bool root_known_draw(board_state& board) {
  if (recognised_draw(board, threads[0].search.eval)) return true;
  int wdl = 0;
  if (tablebase_wdl(board, wdl) && wdl == 0) return true;
  return search_bitbase_probe != nullptr && board.men_total <= bitbase_max_men && bitbase_probe(board) == 0;
}

bool parse_go_arguments(const char* line, go_arguments& args) {
  args = go_arguments{};
  static const char* const with_argument[] = {"binc",     "btime", "depth", "mate", "movestogo",
                                              "movetime", "nodes", "winc",  "wtime"};
  auto keyword_of = [](const char* token, const char* end) -> const char* {
    for (const char* word : with_argument)
      if (token_is(token, end, word)) return word;
    return nullptr;
  };
  bool in_searchmoves = false;
  bool complete = true;
  const char* p = token_end(skip_blanks(line));
  for (;;) {
    const char* token = skip_blanks(p);
    if (*token == '\0') return complete;
    const char* end = token_end(token);
    p = end;
    const char* keyword = keyword_of(token, end);
    const bool flag_word =
        token_is(token, end, "infinite") || token_is(token, end, "ponder") || token_is(token, end, "searchmoves");
    // The moves after searchmoves run up to the next keyword.
    if (in_searchmoves && keyword == nullptr && !flag_word) {
      if (args.searchmove_count < max_searchmoves) args.searchmoves[args.searchmove_count++] = token;
      continue;
    }
    in_searchmoves = false;
    if (token_is(token, end, "infinite")) {
      args.infinite = true;
      continue;
    }
    if (token_is(token, end, "ponder")) {
      args.ponder = true;
      continue;
    }
    if (token_is(token, end, "searchmoves")) {
      in_searchmoves = true;
      continue;
    }
    if (keyword == nullptr) continue;  // unknown tokens
    // A keyword consumes the next token whatever it is; one that is not a
    // number drops the keyword, as a missing one does.
    const char* argument = skip_blanks(end);
    if (*argument == '\0') return false;
    p = token_end(argument);
    if (!begins_number(argument)) {
      complete = false;
      continue;
    }
    if (std::strcmp(keyword, "binc") == 0) {
      args.has_binc = true;
      args.binc = token_seconds(argument);
    } else if (std::strcmp(keyword, "btime") == 0) {
      args.has_btime = true;
      args.btime = token_seconds(argument);
    } else if (std::strcmp(keyword, "winc") == 0) {
      args.has_winc = true;
      args.winc = token_seconds(argument);
    } else if (std::strcmp(keyword, "wtime") == 0) {
      args.has_wtime = true;
      args.wtime = token_seconds(argument);
    } else if (std::strcmp(keyword, "movetime") == 0) {
      args.has_movetime = true;
      args.movetime = token_seconds(argument);
    } else if (std::strcmp(keyword, "depth") == 0) {
      // A depth below one is the first iteration, as depth 0 and mate 0
      // are; read as "no depth" it would search until stopped.
      args.depth = token_int(argument);
      if (args.depth < 0) args.depth = 0;
    } else if (std::strcmp(keyword, "mate") == 0) {
      args.mate = token_int(argument);
    } else if (std::strcmp(keyword, "movestogo") == 0) {
      args.movestogo = token_int(argument);
    } else if (std::strcmp(keyword, "nodes") == 0) {
      args.has_nodes = true;
      args.nodes = std::strtoll(argument, nullptr, 10);
    }
  }
}

std::uint64_t go_node_limit(const go_arguments& args) { return time_node_limit(args.has_nodes, args.nodes); }

int root_moves_restrict(move_list& list, const board_state& board, const char* const* texts, int count) {
  int wanted[max_searchmoves];
  int wanted_count = 0;
  for (int i = 0; i < count && i < max_searchmoves; ++i) {
    // Four characters, or five with a promotion letter; anything else is
    // no move text.
    const char* end = token_end(texts[i]);
    const std::ptrdiff_t length = end - texts[i];
    if (length != 4 && length != 5) continue;
    const int move = parse_move_text(texts[i], board);
    if (move != no_move) wanted[wanted_count++] = move;
  }
  int kept = 0;
  for (int i = 0; i < list.count; ++i) {
    bool listed = false;
    for (int j = 0; j < wanted_count && !listed; ++j) listed = wanted[j] == list.moves[i];
    if (listed) {
      list.moves[kept] = list.moves[i];
      list.scores[kept] = list.scores[i];
      ++kept;
    }
  }
  if (kept > 0) list.count = kept;
  return kept;
}

int go_depth_limit(const go_arguments& args, int search_depth_option) {
  return time_depth_limit(args.depth, args.mate, search_depth_option);
}

time_clock_record go_clock(const go_arguments& args, int side, int search_time_option, bool ponder_option,
                           double move_overhead) {
  time_clock_record clock;
  clock.has_movetime = args.has_movetime;
  clock.movetime = args.movetime;
  if (search_time_option > 0) {
    clock.has_movetime = true;
    clock.movetime = search_time_option;
  }
  clock.has_clock = side == 0 ? args.has_wtime : args.has_btime;
  clock.clock = side == 0 ? args.wtime : args.btime;
  clock.increment = side == 0 ? args.winc : args.binc;
  clock.moves_to_go = args.movestogo;
  clock.ponder = ponder_option;
  clock.move_overhead = move_overhead;
  return clock;
}

time_allocation go_time_limits(const go_arguments& args, int side, int search_time_option, bool ponder_option,
                               double move_overhead) {
  return time_allocate(go_clock(args, side, search_time_option, ponder_option, move_overhead));
}

void run_go_command(char* line, double started, session_state& session) {
  // Step 1: the arguments. A typo must not end the session: the go runs
  // without the keyword that lacks its argument.
  go_arguments args;
  if (!parse_go_arguments(line, args)) refuse_input("parse_go(): missing argument\n");

  // Step 2: the depth, time and node limits, timed from the line's arrival.
  const option_records records = options_read();
  search_request request;
  request.start_time = started;
  request.depth_limit = go_depth_limit(args, records.search_depth);
  time_allocation limits = go_time_limits(args, search_limits.board.side_to_move, records.search_time_seconds,
                                          records.ponder, records.move_overhead_ms * 0.001);
  request.has_time_limit = limits.has_time_limit;
  request.time_planned = limits.time_planned;
  request.time_max = limits.time_max;
  request.node_limit = go_node_limit(args);
  request.lines = records.multipv;
  request.options = records.search;
  request.tablebase = records.tablebase;

  // Step 3: the command loop's flags.
  session.searching = true;
  session.hold_bestmove = args.ponder || args.infinite;
  session.bestmove_pending = false;
  request.infinite = session.hold_bestmove;

  // Step 3a: the win/draw/loss estimate, when shown: a root the bitbases or
  // the recognisers call drawn is a draw whatever its score.
  report_show_wdl = records.show_wdl;
  report_root_known_draw = report_show_wdl && root_known_draw(search_limits.board);

  // Step 3b: a playing level narrows the search and widens the choice;
  // analysis (infinite) is never weakened.
  level_record& level = session.level;
  level = level_record{};
  if (records.limit_strength && !args.infinite) level = level_for_elo(records.elo);
  if (level.active) {
    request.node_limit = time_capped_node_limit(request.node_limit, level.node_limit);
    request.depth_limit = time_capped_depth_limit(request.depth_limit, level.depth_limit);
    if (request.lines < level.candidate_lines) request.lines = level.candidate_lines;
    // The level's limits hold while it ponders: the search ends at them and
    // its move waits for ponderhit, so pondering gives it no more than its level.
    request.infinite = false;
  }

  // Step 4: the root, every legal move or those of them the go lists.
  move_list listed;
  bool restricted = false;
  if (args.searchmove_count > 0) {
    list_legal(search_limits.board, listed);
    restricted = root_moves_restrict(listed, search_limits.board, args.searchmoves, args.searchmove_count) > 0;
    if (!restricted) send_line("info string no legal move among searchmoves, searching every move");
  }
  if (restricted) request.root_moves = &listed;

  // Step 5: the book. Its keys and moves are for standard chess only, and
  // its move may be none of the listed ones: a restricted root is searched.
  int book_move = no_move;
  if (records.own_book && !search_limits.board.chess960 && !request.infinite && !restricted && book_is_open())
    book_move = book_pick(search_limits.board);

  // Step 6: the answer from the book, or the search on every thread.
  if (book_move != no_move)
    search_answer(request, book_move);
  else
    search_start(request);

  // Damage found in the tables while searching is told once, before the
  // move.
  for (const std::string& note : tablebase_damage_notes()) send_line("info string %s", note.c_str());

  // Step 7: the report, now or when stop or ponderhit releases it.
  session.searching = false;
  session.bestmove_pending = session.hold_bestmove;
  if (!session.hold_bestmove) report_best_move(level);
}
