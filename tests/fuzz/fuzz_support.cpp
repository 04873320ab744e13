#include "fuzz/fuzz_support.h"

[[noreturn]] void fuzz_process_exit(int status) { throw fuzz_exit{status}; }
