// Drives build/velmor as a GUI does: a child process with pipes on its
// standard streams, lines written and read with timeouts. The child is
// always killed and reaped when the record goes out of scope, so a failing
// or hanging engine can never hang the test run.
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

// Generous: the sanitizer build is several times slower.
constexpr int uci_default_timeout_ms = 30000;

struct uci_process {
  pid_t pid = -1;
  int input_fd = -1;           // the child's standard input (we write)
  int output_fd = -1;          // the child's standard output (we read)
  int error_fd = -1;           // the child's standard error (we read)
  std::string output_pending;  // read but not yet returned as lines
  std::string error_text;      // everything read from standard error so far
  bool output_closed = false;
  int exit_status = -1;  // once reaped: exit status, or 128 + signal
  // Words run before the binary, the first looked up in PATH: an emulator
  // such as {"wine"} or {"qemu-arm", "-L", "/usr/arm-linux-gnueabi"}. Empty
  // (the default): the binary itself is started.
  std::vector<std::string> launcher;

  uci_process() = default;
  uci_process(const uci_process&) = delete;
  uci_process& operator=(const uci_process&) = delete;
  ~uci_process();
};

// Starts the engine (VELMOR_BINARY unless binary is given) with the given
// arguments (argv[1]...) in the given working directory ("" = the current one),
// under engine.launcher if that is set. Returns false if the child could not
// be started.
bool uci_start(uci_process& engine, const std::vector<std::string>& arguments = {}, const std::string& directory = "",
               const std::string& binary = "");

// Writes text followed by a newline; uci_send_raw writes text as it is.
bool uci_send(uci_process& engine, const std::string& line);
bool uci_send_raw(uci_process& engine, const std::string& text);

// Reads one line of standard output (newline removed). False on timeout or
// when the output ended without a further complete line.
bool uci_read_line(uci_process& engine, std::string& line, int timeout_ms = uci_default_timeout_ms);

// Reads lines until one begins with prefix; every line read, that one
// included, is appended to seen (if given). False on timeout or end of output.
bool uci_wait_for(uci_process& engine, const std::string& prefix, std::vector<std::string>* seen = nullptr,
                  int timeout_ms = uci_default_timeout_ms);

// Every remaining line of standard output up to its end (or the timeout).
std::vector<std::string> uci_read_all(uci_process& engine, int timeout_ms = uci_default_timeout_ms);

// Closes the child's standard input (end of input for the engine).
void uci_close_input(uci_process& engine);

// Waits for the child to end; returns its exit status (128 + signal number if
// killed by a signal) or -1 on timeout. Standard error is collected meanwhile.
int uci_wait_exit(uci_process& engine, int timeout_ms = uci_default_timeout_ms);

// Standard error read so far, after draining what is waiting.
std::string uci_read_stderr(uci_process& engine);

// Kills (if still running) and reaps the child and closes the pipes.
void uci_stop(uci_process& engine);

// Runs the engine with the given input, closes its input and returns every
// output line; status receives the exit status. For one-shot conversations.
std::vector<std::string> uci_run_script(const std::string& input, int* status = nullptr,
                                        std::string* error_text = nullptr,
                                        const std::vector<std::string>& arguments = {},
                                        const std::string& directory = "");
