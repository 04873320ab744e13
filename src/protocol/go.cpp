#include "protocol/go.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "protocol/services.h"

namespace {

// Base-10 conversion without error report, as GUIs expect of a lenient
// engine; kept inside int so that later arithmetic cannot overflow.
int token_int(const char* token) {
  long value = std::strtol(token, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

double token_seconds(const char* token) {
  return static_cast<double>(std::strtol(token, nullptr, 10)) * 0.001;
}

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

bool parse_go_arguments(const char* line, go_arguments& args) {
  args = go_arguments{};
  const char* p = token_end(skip_blanks(line));
  for (;;) {
    const char* token = skip_blanks(p);
    if (*token == '\0') return true;
    const char* end = token_end(token);
    p = end;
    if (token_is(token, end, "infinite")) {
      args.infinite = true;
      continue;
    }
    if (token_is(token, end, "ponder")) {
      args.ponder = true;
      continue;
    }
    static const char* const with_argument[] = {"binc",     "btime", "depth", "mate", "movestogo",
                                                "movetime", "nodes", "winc",  "wtime"};
    const char* keyword = nullptr;
    for (const char* word : with_argument)
      if (token_is(token, end, word)) keyword = word;
    if (keyword == nullptr) continue;  // unknown tokens, searchmoves and its moves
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
      args.depth = token_int(argument);
    } else if (std::strcmp(keyword, "mate") == 0) {
      args.mate = token_int(argument);
    } else if (std::strcmp(keyword, "movestogo") == 0) {
      args.movestogo = token_int(argument);
    }
    // nodes: read and not used, the engine has no node limit
  }
}

int go_depth_limit(const go_arguments& args, int search_depth_option) {
  if (search_depth_option > 0) return search_depth_option;
  if (args.depth >= 0) return args.depth;
  if (args.mate >= 0) {
    long long plies = 2LL * args.mate - 1;
    return plies > INT_MAX ? INT_MAX : static_cast<int>(plies);
  }
  return -1;
}

time_allocation go_time_limits(const go_arguments& args, int side, int search_time_option,
                               bool ponder_option) {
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
  double available = clock * 0.95 - 1.0;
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

void parse_go(char* line) {
  go_arguments args;
  if (!parse_go_arguments(line, args)) fatal_error("parse_go(): missing argument\n");
}

// Stand-in until the output services are linked in; the real one replaces it.
__attribute__((weak)) void fatal_error(const char*, ...) { std::exit(1); }
