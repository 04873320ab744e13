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
#include "control/search_state.h"
#include "control/workers.h"
#include "protocol/best_move.h"
#include "protocol/book.h"
#include "protocol/command_loop.h"
#include "protocol/options.h"
#include "search/hash_table.h"
#include "search/params.h"
#include "search/search.h"
#include "eval/recognisers.h"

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

bool token_is(const char* token, const char* end, const char* word) {
  std::size_t length = static_cast<std::size_t>(end - token);
  return std::strlen(word) == length && std::strncmp(token, word, length) == 0;
}

}  // namespace

level_record go_level;

bool root_known_draw(const board_state& board) {
  if (recognised_draw(board, threads[0].search.eval)) return true;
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
  const char* p = token_end(skip_blanks(line));
  for (;;) {
    const char* token = skip_blanks(p);
    if (*token == '\0') return true;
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
    const char* argument = skip_blanks(end);
    if (*argument == '\0') return false;
    p = token_end(argument);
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
      // A count without digits is no count: dropped like a missing one,
      // rather than read as a one-node search.
      char* digits_end = nullptr;
      const long long nodes = std::strtoll(argument, &digits_end, 10);
      if (digits_end == argument) return false;
      args.has_nodes = true;
      args.nodes = nodes;
    }
  }
}

std::uint64_t go_node_limit(const go_arguments& args) {
  if (!args.has_nodes) return 0;
  return args.nodes < 1 ? 1 : static_cast<std::uint64_t>(args.nodes);
}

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
  if (search_depth_option > 0) return search_depth_option;
  if (args.depth >= 0) return args.depth;
  if (args.mate >= 0) {
    long long plies = 2LL * args.mate - 1;
    // mate 0 gives -1 plies, still a limit in force: the search ends after
    // its first iteration, exactly as with a limit of 0. Returning -1 here
    // would mean "no limit" and search until stopped.
    if (plies < 0) plies = 0;
    return plies > INT_MAX ? INT_MAX : static_cast<int>(plies);
  }
  return -1;
}

time_allocation go_time_limits(const go_arguments& args, int side, int search_time_option, bool ponder_option,
                               double move_overhead) {
  time_allocation limits;
  bool has_movetime = args.has_movetime;
  double movetime = args.movetime;
  if (search_time_option > 0) {
    has_movetime = true;
    movetime = search_time_option;
  }
  if (has_movetime) {
    // A negative move time cannot be met any better than a zero one.
    if (movetime < 0.0) movetime = 0.0;
    limits.has_time_limit = true;
    limits.time_planned = 5.0 * movetime;
    limits.time_max = movetime;
    return limits;
  }
  bool has_clock = side == 0 ? args.has_wtime : args.has_btime;
  if (!has_clock) return limits;
  double clock = side == 0 ? args.wtime : args.btime;
  double increment = side == 0 ? args.winc : args.binc;
  // A clock already run out still asks for a move, at once.
  if (clock < 0.0) clock = 0.0;
  int moves_to_go = args.movestogo >= 1 && args.movestogo <= 30 ? args.movestogo : 30;
  double available = clock * 0.95 - move_overhead;
  if (!(available >= 0.0)) available = 0.0;
  double inc = increment >= 0.0 ? increment : 0.0;
  double total = (moves_to_go - 1) * inc + available;
  double allotted = total / moves_to_go * (ponder_option ? 1.25 : 1.0);
  limits.time_planned = allotted <= available ? allotted : available;
  double half = total * 0.5;
  double most = limits.time_planned >= half ? limits.time_planned : half;
  limits.time_max = most <= available ? most : available;
  limits.has_time_limit = true;
  return limits;
}

void parse_go(char* line, double started) {
  // Step 1: the arguments. A typo must not end the session: the go runs
  // without the keyword that lacks its argument.
  go_arguments args;
  if (!parse_go_arguments(line, args)) refuse_input("parse_go(): missing argument\n");

  // Step 2: the depth, time and node limits, timed from the line's arrival.
  search_reset();
  search_limits.start_time = started;
  int depth_limit = go_depth_limit(args, option_spin("Search Depth"));
  if (depth_limit >= 0) {
    search_limits.has_depth_limit = 1;
    search_limits.max_depth = depth_limit;
  }
  time_allocation limits = go_time_limits(args, search_limits.board.side_to_move, option_spin("Search Time"),
                                          option_bool("Ponder"), option_spin("Move Overhead") * 0.001);
  search_limits.has_time_limit = limits.has_time_limit ? 1 : 0;
  search_limits.time_planned = limits.time_planned;
  search_limits.time_max = limits.time_max;
  search_limit_nodes(go_node_limit(args));

  // Step 3: the command loop's flags and the report lines.
  searching = 1;
  hold_bestmove = args.ponder || args.infinite ? 1 : 0;
  bestmove_pending = 0;
  if (hold_bestmove) search_limits.infinite.store(1, std::memory_order_relaxed);

  report_lines_clear();
  search_limits.multipv = option_spin("MultiPV") - 1;

  // Step 3a: the win/draw/loss estimate, when shown: a root the bitbases or
  // the recognisers call drawn is a draw whatever its score.
  report_show_wdl = option_bool("UCI_ShowWDL");
  report_root_known_draw = report_show_wdl && root_known_draw(search_limits.board);

  // Step 3b: a playing level narrows the search and widens the choice;
  // analysis (infinite) is never weakened.
  go_level = level_record{};
  if (option_bool("UCI_LimitStrength") && !args.infinite) go_level = level_for_elo(option_spin("UCI_Elo"));
  if (go_level.active) {
    const std::uint64_t asked = search_limits.node_limit;
    search_limit_nodes(asked == 0 || asked > go_level.node_limit ? go_level.node_limit : asked);
    if (search_limits.multipv < go_level.candidate_lines - 1) search_limits.multipv = go_level.candidate_lines - 1;
  }
  for (thread_record& thread : threads) thread.pv_index = 0;

  // Step 4: the root, every legal move or those of them the go lists.
  move_list& root_moves = search_limits.root_moves;
  list_legal(search_limits.board, root_moves);
  const int legal_count = root_moves.count;
  bool restricted = false;
  if (args.searchmove_count > 0) {
    restricted = root_moves_restrict(root_moves, search_limits.board, args.searchmoves, args.searchmove_count) > 0;
    if (!restricted) send_line("info string no legal move among searchmoves, searching every move");
  }

  // Step 5: the book. Its keys and moves are for standard chess only, and
  // its move may be none of the listed ones: a restricted root is searched.
  bool from_book = false;
  if (option_bool("OwnBook") && !search_limits.board.chess960 &&
      search_limits.infinite.load(std::memory_order_relaxed) == 0 && !restricted && book_file != nullptr &&
      book_entry_count > 0) {
    int move = book_pick(search_limits.board);
    if (move != no_move) {
      // No search runs for a book move: its report shows no time rather
      // than the clock of the previous search.
      threads[0].timer = search_timer{};
      pv_line_record& line0 = threads[0].lines[0];
      line0.move = move;
      line0.value = 1;
      line0.bound = bound_exact_line;
      line0.depth = 1;
      line0.pv[0] = static_cast<std::uint16_t>(move);
      line0.pv[1] = no_move;
      report_pv(threads[0]);
      from_book = true;
    }
  }

  // Step 6: the search, on every thread.
  if (!from_book) {
    if (search_limits.multipv >= root_moves.count) search_limits.multipv = root_moves.count - 1;
    // A forced move is answered quickly; a root the user narrowed to one
    // move is analysed as deep as asked.
    if (legal_count < 2) {
      search_limits.has_depth_limit = 1;
      search_limits.max_depth = 4;
    }
    hash_new_search();
    // Shared by every thread and read-only while they search: set once here.
    search_setup(options_read().search);
    workers_wake();
    iterate_main();
    workers_stop();
    // Final statistics of every thread, now that all have stopped.
    for (int t = 0; t < thread_count; ++t) status_update(threads[t]);
  }

  // Step 7: the report, now or when stop or ponderhit releases it.
  searching = 0;
  bestmove_pending = hold_bestmove;
  if (!hold_bestmove) report_best_move();
}
