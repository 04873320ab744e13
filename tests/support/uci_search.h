// Helpers for tests that drive searches through the engine's pipes.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "support/uci_harness.h"

// The twenty legal moves of the start position, as coordinate text.
const std::set<std::string>& start_position_moves();

// Starts the engine, turns the book off (a book move would skip the search),
// takes a 16 MB table, sends the given lines, then isready, and waits for
// readyok.
bool uci_start_ready(uci_process& engine, const std::vector<std::string>& lines = {});

// Sends isready and reads up to readyok; lines read on the way go to seen.
bool uci_sync(uci_process& engine, std::vector<std::string>* seen = nullptr);

// The move of a "bestmove ..." line ("" if the line is none).
std::string bestmove_word(const std::string& line);

// Lines of lines that begin with prefix.
// True when line begins with prefix.
bool starts_with(const std::string& line, const std::string& prefix);

// The pieces of a text between separators (a last piece without one kept;
// an empty text has none).
std::vector<std::string> split_text(const std::string& text, char separator);

// The lines of a text, newlines removed (a last line without one kept).
std::vector<std::string> split_lines(const std::string& text);

int count_prefix(const std::vector<std::string>& lines, const std::string& prefix);

// The nodes figure of an info line ("... nodes N ..."), or -1.
long long info_nodes(const std::string& line);

// True when one of lines is exactly text.
bool has_line(const std::vector<std::string>& lines, const std::string& text);

// What one search answered: every line from the command to bestmove (both
// included), the move, and the node total of the final statistics line.
struct uci_search_answer {
  std::vector<std::string> lines;
  std::string bestmove;  // "" when no bestmove came
  long long nodes = -1;
};

// Sends command (a go, or a stop) and reads up to bestmove.
uci_search_answer uci_search(uci_process& engine, const std::string& command);

// True if the engine's standard error so far holds a sanitizer report.
bool sanitizer_reported(uci_process& engine);
