/*
 * Builds search conversations and text helpers on top of the pipe harness. uci_start_ready brings
 * a fresh engine to its first readyok, uci_search sends a command and collects the lines through
 * bestmove, and the helpers pick moves and node counts out of such lines. uci_sync is the barrier
 * between steps: its readyok answer shows that the engine has got as far as the isready.
 */
#include "support/uci_search.h"

#include <cstdlib>

const std::set<std::string>& start_position_moves() {
  static const std::set<std::string> moves = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                              "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                                              "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
  return moves;
}

bool uci_sync(uci_process& engine, std::vector<std::string>* seen) {
  return uci_send(engine, "isready") && uci_wait_for(engine, "readyok", seen);
}

bool uci_start_ready(uci_process& engine, const std::vector<std::string>& lines) {
  if (!uci_start(engine)) return false;
  if (!uci_send(engine, "setoption name OwnBook value false")) return false;
  // a small table: clearing the default one dominates a short test's time
  if (!uci_send(engine, "setoption name Hash value 16")) return false;
  // Sent after the two settings above, so a caller's own line can override the book or table size.
  for (const std::string& line : lines)
    if (!uci_send(engine, line)) return false;
  return uci_sync(engine);
}

std::string bestmove_word(const std::string& line) {
  // The prefix is nine characters long, so "bestmove e2e4 ponder e7e5" gives "e2e4". With no
  // further space, find returns npos and the whole rest is kept.
  if (line.rfind("bestmove ", 0) != 0) return "";
  std::string rest = line.substr(9);
  return rest.substr(0, rest.find(' '));
}

bool starts_with(const std::string& line, const std::string& prefix) {
  return line.compare(0, prefix.size(), prefix) == 0;
}

std::vector<std::string> split_text(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // Empty pieces in the middle are kept but a final separator adds none: "a,,b," split at commas
  // gives "a", "" and "b".
  while (start < text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

std::vector<std::string> split_lines(const std::string& text) { return split_text(text, '\n'); }

int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const std::string& line : lines) n += starts_with(line, prefix);
  return n;
}

long long info_nodes(const std::string& line) {
  std::size_t at = line.find(" nodes ");
  if (at == std::string::npos) return -1;
  // Skips the seven characters of " nodes "; strtoll then stops at the first non-digit, so "info
  // nodes 1234 nps 9" gives 1234.
  return std::strtoll(line.c_str() + at + 7, nullptr, 10);
}

bool sanitizer_reported(uci_process& engine) {
  // Covers only what has arrived so far; reports printed at exit need uci_wait_exit first.
  std::string errors = uci_read_stderr(engine);
  return errors.find("Sanitizer") != std::string::npos || errors.find("runtime error") != std::string::npos;
}

bool has_line(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line == text) return true;
  return false;
}

uci_search_answer uci_search(uci_process& engine, const std::string& command) {
  uci_search_answer answer;
  // On failure the lines read so far are returned with an empty bestmove and nodes at -1.
  if (!uci_send(engine, command) || !uci_wait_for(engine, "bestmove ", &answer.lines)) return answer;
  // lines cannot be empty here, as uci_wait_for stores the matching line before it returns true.
  answer.bestmove = bestmove_word(answer.lines.back());
  // Each "info time " line overwrites the count, so the last one wins.
  for (const std::string& line : answer.lines)
    if (starts_with(line, "info time ")) answer.nodes = info_nodes(line);
  return answer;
}
