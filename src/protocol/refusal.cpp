#include "protocol/refusal.h"

#include <cstring>

#include "base/services.h"

void refuse_input(const char* message) {
  // Not on standard error as well: a GUI that gives the engine a pipe
  // there and never reads it would freeze the engine once the pipe is
  // full. Standard error carries only the one message of a fatal error.
  const std::size_t length = std::strlen(message);
  const int shown = static_cast<int>(length > 0 && message[length - 1] == '\n' ? length - 1 : length);
  send_line("info string %.*s", shown, message);
}
