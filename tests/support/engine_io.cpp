/*
 * Feeds commands straight into the engine's input queue, and redirects descriptor 1 by saving a
 * duplicate, putting another file in its place and restoring the duplicate afterwards.
 */
#include "support/engine_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "base/input_lines.h"

command_pipe::command_pipe() { input_forget(); }

command_pipe::~command_pipe() { input_forget(); }

bool command_pipe::send(const char* text) const {
  input_feed(text, std::strlen(text));
  return true;
}

quiet_output::quiet_output() {
  // Text already buffered must still reach the old target.
  std::fflush(stdout);
  saved = dup(1);
  int null_fd = open("/dev/null", O_WRONLY);
  dup2(null_fd, 1);
  close(null_fd);
}

quiet_output::~quiet_output() {
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
}

std::string captured_stdout(const std::function<void()>& body) {
  std::fflush(stdout);
  std::FILE* sink = std::tmpfile();
  int saved = dup(1);
  dup2(fileno(sink), 1);
  body();
  // Flushed before the restore, or buffered output would miss the temporary file.
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string text;
  std::rewind(sink);
  int c;
  while ((c = std::fgetc(sink)) != EOF) text.push_back(static_cast<char>(c));
  std::fclose(sink);
  return text;
}
