/*
 * Redirects descriptors 0 and 1 for engine code running inside the test process. Each redirection
 * keeps a duplicate of the old descriptor and puts it back with dup2 at the end.
 */
#include "support/engine_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

command_pipe::command_pipe() {
  int fds[2];
  if (pipe(fds) != 0) return;
  saved = dup(0);
  dup2(fds[0], 0);
  close(fds[0]);
  write_fd = fds[1];
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::clearerr(stdin);
}

command_pipe::~command_pipe() {
  if (saved >= 0) {
    dup2(saved, 0);
    close(saved);
  }
  if (write_fd >= 0) close(write_fd);
}

bool command_pipe::send(const char* text) const {
  std::size_t length = std::strlen(text);
  // A partial write also counts as failure.
  return write_fd >= 0 && write(write_fd, text, length) == static_cast<ssize_t>(length);
}

quiet_output::quiet_output() {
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
  // Flushed before descriptor 1 is restored; otherwise text still in the stdio buffer would miss
  // the sink and reach the real output.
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
