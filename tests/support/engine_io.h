// Standard streams of the test process set up for engine code that runs in
// it: a command pipe on descriptor 0 and a muted descriptor 1.
#pragma once

#include <functional>
#include <string>

// Descriptor 0 becomes a pipe that stays open (the search polls it for
// commands; the test binary's own input may be at its end, which the engine
// takes for the end of the session). stdin is made unbuffered, as the
// engine's start-up makes it, so no bytes hide in a stdio buffer.
struct command_pipe {
  int write_fd = -1;
  int saved = -1;
  command_pipe();
  ~command_pipe();
  command_pipe(const command_pipe&) = delete;
  command_pipe& operator=(const command_pipe&) = delete;
  // Writes text for the engine to read; false if it could not be written.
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
