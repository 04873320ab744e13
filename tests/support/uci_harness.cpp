/*
 * Runs the engine as a child process behind three pipes and turns its output into lines read
 * against deadlines. Waiting readers go through pump, which drains output and error text together,
 * so that neither pipe fills while the other is awaited; complete lines are then cut from
 * output_pending. A descriptor or pid of -1 means closed or reaped, which lets uci_stop run at any
 * point, from the destructor and before each new start.
 */
#include "support/uci_harness.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using clock_type = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as waiting without end.
int remaining_ms(clock_type::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

void close_fd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    // Marking it closed makes a second call do nothing; the number may by then belong to another
    // open file.
    fd = -1;
  }
}

// Reads what is waiting on fd into text; closes fd at end of file.
void drain_into(int& fd, std::string& text, bool* closed) {
  char chunk[65536];
  // Reads until the pipe is empty, which relies on the descriptor being non-blocking: the EAGAIN
  // return is the normal way out. End of file and other read errors both close it.
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof(chunk));
    if (got > 0) {
      text.append(chunk, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    close_fd(fd);
    if (closed != nullptr) *closed = true;
    return;
  }
}

// Waits up to timeout_ms for output or error text and reads it. Returns false
// when nothing more can come (both pipes closed) or the time is up.
bool pump(uci_process& engine, int timeout_ms) {
  pollfd fds[2];
  int count = 0;
  if (engine.output_fd >= 0) fds[count++] = {engine.output_fd, POLLIN, 0};
  if (engine.error_fd >= 0) fds[count++] = {engine.error_fd, POLLIN, 0};
  if (count == 0) return false;
  int ready = ::poll(fds, static_cast<nfds_t>(count), timeout_ms);
  // An interrupted wait counts as progress, so true does not promise new text; callers check their
  // deadline and try again.
  if (ready < 0 && errno == EINTR) return true;
  if (ready <= 0) return false;
  for (int i = 0; i < count; ++i) {
    // A hang-up without data also sets revents, and the read that follows is what discovers the
    // end of file.
    if (fds[i].revents == 0) continue;
    if (fds[i].fd == engine.output_fd) {
      drain_into(engine.output_fd, engine.output_pending, &engine.output_closed);
    } else {
      drain_into(engine.error_fd, engine.error_text, nullptr);
    }
  }
  return true;
}

// An unfinished line stays buffered: from "info a\nready" this takes "info a" and leaves "ready"
// for the next read.
bool take_line(uci_process& engine, std::string& line) {
  std::size_t end = engine.output_pending.find('\n');
  if (end == std::string::npos) return false;
  line = engine.output_pending.substr(0, end);
  engine.output_pending.erase(0, end + 1);
  return true;
}

// Returns false only while the child still runs, which needs WNOHANG in options; with 0 the call
// blocks until it ends. A child killed by signal 9 is recorded as 137.
bool reap(uci_process& engine, int options) {
  if (engine.pid < 0) return true;
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(engine.pid, &status, options);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return false;
  if (got == engine.pid) {
    if (WIFEXITED(status))
      engine.exit_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
      engine.exit_status = 128 + WTERMSIG(status);
  }
  // Cleared even if waitpid failed, so no later kill can hit a process that was given the same
  // number.
  engine.pid = -1;
  return true;
}

}  // namespace

uci_process::~uci_process() { uci_stop(*this); }

bool uci_start(uci_process& engine, const std::vector<std::string>& arguments, const std::string& directory,
               const std::string& binary) {
  uci_stop(engine);
  // A child that died must not kill the test run when we write to it.
  std::signal(SIGPIPE, SIG_IGN);
  int to_child[2], from_child[2], errors_of_child[2];
  // Close-on-exec keeps these ends out of other children. A copy of the input's write end held
  // elsewhere would keep this child from seeing end of input.
  if (::pipe2(to_child, O_CLOEXEC) != 0) return false;
  if (::pipe2(from_child, O_CLOEXEC) != 0) {
    ::close(to_child[0]);
    ::close(to_child[1]);
    return false;
  }
  if (::pipe2(errors_of_child, O_CLOEXEC) != 0) {
    for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) ::close(fd);
    return false;
  }
  std::string program = binary.empty() ? std::string(VELMOR_BINARY) : binary;
  std::vector<std::string> words = engine.launcher;
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  // The pointers refer into words, which must not change from here to the exec.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) {
    for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1], errors_of_child[0], errors_of_child[1]})
      ::close(fd);
    return false;
  }
  // The copies made by dup2 lack the close-on-exec flag and so survive the exec. Failures here
  // leave through _exit, without running the test binary's exit handlers, and show up later as
  // exit status 126 or 127, since uci_start has already returned true.
  if (pid == 0) {
    ::dup2(to_child[0], 0);
    ::dup2(from_child[1], 1);
    ::dup2(errors_of_child[1], 2);
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
    if (engine.launcher.empty())
      ::execv(program.c_str(), argv.data());
    else
      ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  ::close(errors_of_child[1]);
  // The parent has given up the child's ends above; holding on to the write ends would keep its
  // own reads from reaching end of file.
  engine.pid = pid;
  engine.input_fd = to_child[1];
  engine.output_fd = from_child[0];
  engine.error_fd = errors_of_child[0];
  ::fcntl(engine.output_fd, F_SETFL, O_NONBLOCK);
  ::fcntl(engine.error_fd, F_SETFL, O_NONBLOCK);
  engine.output_pending.clear();
  engine.error_text.clear();
  engine.output_closed = false;
  engine.exit_status = -1;
  return true;
}

bool uci_send_raw(uci_process& engine, const std::string& text) {
  if (engine.input_fd < 0) return false;
  std::size_t done = 0;
  // A pipe may take only part of the text, so the rest is offered again. With SIGPIPE ignored,
  // writing to a dead child fails and returns false.
  while (done < text.size()) {
    ssize_t put = ::write(engine.input_fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

bool uci_send(uci_process& engine, const std::string& line) { return uci_send_raw(engine, line + "\n"); }

bool uci_read_line(uci_process& engine, std::string& line, int timeout_ms) {
  auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Buffered lines come before the checks for end and time, so a line already read is returned
    // even with a timeout of 0.
    if (take_line(engine, line)) return true;
    if (engine.output_closed || engine.output_fd < 0) return false;
    int left = remaining_ms(deadline);
    if (left == 0) return false;
    pump(engine, left);
  }
}

// One deadline covers all lines together, so steady output without the prefix cannot prolong the
// wait.
bool uci_wait_for(uci_process& engine, const std::string& prefix, std::vector<std::string>* seen, int timeout_ms) {
  auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
  std::string line;
  while (uci_read_line(engine, line, remaining_ms(deadline))) {
    if (seen != nullptr) seen->push_back(line);
    if (line.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

std::vector<std::string> uci_read_all(uci_process& engine, int timeout_ms) {
  auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
  std::vector<std::string> lines;
  std::string line;
  while (uci_read_line(engine, line, remaining_ms(deadline))) lines.push_back(line);
  // A last line without its newline still counts as output.
  if (engine.output_closed && !engine.output_pending.empty()) {
    lines.push_back(engine.output_pending);
    engine.output_pending.clear();
  }
  return lines;
}

void uci_close_input(uci_process& engine) { close_fd(engine.input_fd); }

int uci_wait_exit(uci_process& engine, int timeout_ms) {
  auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Once the child is reaped, a repeated call gets here again and returns the stored status.
    if (reap(engine, WNOHANG)) {
      // Collect what the child left in its pipes.
      while (engine.output_fd >= 0 || engine.error_fd >= 0) {
        // Gives up after 100 ms of silence, as a process started by the child may still hold the
        // pipes open.
        if (!pump(engine, 100)) break;
      }
      return engine.exit_status;
    }
    int left = remaining_ms(deadline);
    if (left == 0) return -1;
    // Keep the pipes drained so a chatty child cannot block on a full pipe.
    if (!pump(engine, left < 20 ? left : 20)) {
      struct timespec pause = {0, 5 * 1000 * 1000};
      ::nanosleep(&pause, nullptr);
    }
  }
}

std::string uci_read_stderr(uci_process& engine) {
  while (engine.error_fd >= 0) {
    pollfd fd = {engine.error_fd, POLLIN, 0};
    if (::poll(&fd, 1, 0) <= 0) break;
    drain_into(engine.error_fd, engine.error_text, nullptr);
  }
  return engine.error_text;
}

void uci_stop(uci_process& engine) {
  close_fd(engine.input_fd);
  if (engine.pid > 0) {
    // Tried before the kill, so a child that has already ended keeps its own exit status. After
    // SIGKILL the blocking reap can wait for the end.
    if (!reap(engine, WNOHANG)) {
      ::kill(engine.pid, SIGKILL);
      reap(engine, 0);
    }
  }
  close_fd(engine.output_fd);
  close_fd(engine.error_fd);
}

std::vector<std::string> uci_run_script(const std::string& input, int* status, std::string* error_text,
                                        const std::vector<std::string>& arguments, const std::string& directory) {
  uci_process engine;
  std::vector<std::string> lines;
  if (!uci_start(engine, arguments, directory)) {
    if (status != nullptr) *status = -1;
    return lines;
  }
  uci_send_raw(engine, input);
  uci_close_input(engine);
  // Output is read to its end before the wait for the exit, and error text is taken last, when the
  // wait has already collected most of it. A child that outlasts the timeouts gives status -1 and
  // is killed by the destructor.
  lines = uci_read_all(engine);
  int code = uci_wait_exit(engine);
  if (status != nullptr) *status = code;
  if (error_text != nullptr) *error_text = uci_read_stderr(engine);
  return lines;
}
