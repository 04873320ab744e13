// The input and output of the test process set up for engine code that runs
// in it: a command queue in place of standard input and a muted descriptor 1.
#pragma once

#include <functional>
#include <string>

// The engine's input queue, emptied, for engine code that runs in the test
// process: what send gives it is read as if it came from standard input,
// without a reader thread. Emptied again at the end.
struct command_pipe {
  command_pipe();
  ~command_pipe();
  command_pipe(const command_pipe&) = delete;
  command_pipe& operator=(const command_pipe&) = delete;
  // Gives text to the engine's input; true once it is queued.
  bool send(const char* text) const;
};

// Descriptor 1 goes to /dev/null while the record lives.
struct quiet_output {
  int saved = -1;
  quiet_output();
  ~quiet_output();
  quiet_output(const quiet_output&) = delete;
  quiet_output& operator=(const quiet_output&) = delete;
};

// Runs body with descriptor 1 sent to a temporary file; returns the bytes
// written.
std::string captured_stdout(const std::function<void()>& body);
