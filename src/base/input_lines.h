// Standard input as whole lines, read ahead by a thread of its own: the
// command loop and a running search take lines from a queue and never wait
// in the middle of a line, whatever the input is (a pipe, a console, a
// file) and on every system.
#pragma once

#include <cstddef>
#include <string>

// The longest line kept, newline not counted. A position with tens of
// thousands of plies is far shorter; a longer line is dropped whole, and
// its place in the queue says so (input_kind::dropped).
constexpr std::size_t input_line_limit = std::size_t{16} << 20;

enum class input_kind : int {
  line,     // text is the line, without its newline (a carriage return stays)
  dropped,  // a line longer than input_line_limit was read and thrown away
  end,      // the input has ended; nothing follows
  failure,  // reading failed; text says how; nothing follows
};

struct input_item {
  input_kind kind = input_kind::end;
  std::string text;
  double arrival = 0;  // now_real() when the line's newline was read
};

// Starts the thread that reads standard input into the queue. At most once,
// before any input is taken; without it the queue holds only what
// input_feed gives it.
void input_reader_start();

// True when an item waits in the queue. Cheap enough for every poll of a
// search: one atomic load.
bool input_waiting();

// The next item of the queue, waiting for one if it is empty. Once the end
// or a failure is taken, every later call returns it again.
input_item input_next();

// Appends bytes as the reader thread does after a read: complete lines go
// to the queue, a partial one waits for its end. For tests and the fuzz
// targets, which give the engine its input without a thread.
void input_feed(const char* bytes, std::size_t length);
// As the reader does at the end of its input: a last line without newline
// is queued, then the end.
void input_feed_end();
// Empties the queue, forgets a partial line and any end: a fresh input.
void input_forget();
