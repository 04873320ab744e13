#include "protocol/poll.h"

#include <sys/select.h>

#include <cerrno>
#include <cstring>

#include "protocol/services.h"

void poll_check(int) {}

bool input_available() {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(0, &readable);
  timeval no_wait{0, 0};
  int result = select(1, &readable, nullptr, nullptr, &no_wait);
  if (result > 0) return true;
  if (result == 0 || errno == EINTR) return false;
  fatal_error("input_available(): select(): %s\n", std::strerror(errno));
}
