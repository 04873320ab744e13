// Arbitrary command lines through the command loop, the way the engine reads
// them: the input fills the input queue and command_step runs until the
// engine would end the process (end of input, a fatal error). One process
// serves many inputs, like a long GUI session, so every input starts from
// the start position with the command flags as the loop leaves them.
//
// The input is adjusted only to keep each run short: a go perft line counts
// one ply, every other go line gets a
// depth limit of 1 (after a last word that lacks its argument, the appended
// "depth" is that argument and the "1" an unknown word: still a short
// search), option values that would mean a long search, a large table or
// many threads are lowered, and a final stop ends any search still running. quit and the rest after it are dropped:
// quit inside a search would leave the engine's threads running into the next input, where the real process would
// simply be gone.
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/input_lines.h"
#include "base/services.h"
#include "fuzz/fuzz_support.h"
#include "protocol/command_loop.h"

namespace {

// The line as the engine reads it: without blanks, tabs and carriage
// returns at either end.
std::string trimmed(const std::string& line) {
  std::size_t start = line.find_first_not_of(" \t\r");
  if (start == std::string::npos) return "";
  std::size_t end = line.find_last_not_of(" \t\r");
  return line.substr(start, end - start + 1);
}

// The engine's first-word test.
bool first_word_is(const std::string& line, const char* word) {
  std::size_t length = std::strlen(word);
  return line.compare(0, length, word) == 0 && (line.size() == length || line[length] == ' ');
}

struct option_cap {
  const char* name;
  long highest;  // values above this are lowered to it
};
const option_cap option_caps[] = {
    {"Hash", 8},         {"Number of Threads", 4}, {"Threads", 4},
    {"Search Depth", 2}, {"Search Time", 0},       {"Bitbases Cache Size", 16},
};

// A setoption line with its value lowered when it names a costly option;
// the name is found exactly as the engine finds it.
std::string capped_setoption(const std::string& line) {
  std::size_t name_at = line.find("name ");
  std::size_t value_at = line.find("value ");
  if (name_at == std::string::npos || value_at == std::string::npos || value_at < name_at + 5 + 1) return line;
  std::string name = line.substr(name_at + 5, value_at - 1 - (name_at + 5));
  for (const option_cap& cap : option_caps) {
    if (!text_equal_nocase(name.c_str(), cap.name)) continue;
    errno = 0;
    long value = std::strtol(line.c_str() + value_at + 6, nullptr, 10);
    if (value > cap.highest || errno == ERANGE) return line.substr(0, value_at + 6) + std::to_string(cap.highest);
  }
  return line;
}

std::string tamed_input(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string result;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    // The loop compares up to the first NUL; so do we.
    std::string command = trimmed(line.substr(0, line.find('\0')));
    if (first_word_is(command, "quit")) break;
    if (first_word_is(command, "go") && command.find("perft") != std::string::npos)
      line = "go perft 1";  // any deeper count takes seconds
    else if (first_word_is(command, "go"))
      line = command + " depth 1";
    else if (first_word_is(command, "setoption"))
      line = capped_setoption(command);
    result += line;
    result += '\n';
  }
  return result + "stop\n";
}

std::string shared_book_path() { return std::string(VELMOR_SOURCE_DIR) + "/../shared/data/books/performance.bin"; }

// Runs the lines as standard input until the engine would end the process;
// returns the exit status it would have had.
int run_lines(const std::string& text) {
  input_forget();
  input_feed(text.data(), text.size());
  input_feed_end();
  try {
    for (;;) command_step();
  } catch (const fuzz_exit& end) {
    return end.status;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = false;
  if (!started) {
    started = true;
    // The protocol output is not looked at; only crashes and hangs count.
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    close(null_fd);
    engine_startup();
    run_lines("setoption name Hash value 4\nsetoption name BookFile value " + shared_book_path() + "\n");
  }
  // What a real run would have left behind had it ended mid-command.
  session = session_state{};
  int status = run_lines("position startpos\n" + tamed_input(data, size));
  // The input always ends in stop, read after every go: at the end of
  // input no search may still run and no result may still be held.
  if (status == 0) fuzz_require(!session.searching && !session.bestmove_pending);
  return 0;
}
