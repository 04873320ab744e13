#include "protocol/poll.h"

void poll_check(int) {}
