// Output, fatal errors, process exit and allocation: the small services
// every other layer relies on. Failures here end the process. The system's
// own services (clocks, memory pages, threads, files) are in platform.h,
// included here for every caller of both.
#pragma once

#include <cstddef>
#include <cstdio>  // MinGW's printf format name

#include "base/platform.h"

// The printf checks of the C library the engine's formatting goes through:
// MinGW's C++ runtime formats as C99 says, not as the system's own printf.
#if defined(__MINGW32__) && defined(__MINGW_PRINTF_FORMAT)
#define VELMOR_PRINTF_FORMAT(format_index, first_argument) \
  __attribute__((format(__MINGW_PRINTF_FORMAT, format_index, first_argument)))
#else
#define VELMOR_PRINTF_FORMAT(format_index, first_argument) __attribute__((format(printf, format_index, first_argument)))
#endif

// One protocol line to standard output, newline appended, one write per
// line. A write that fails or is cut short means the reader has gone: the
// process ends at once with status 0, as at the end of its input, so that
// no search runs on for nobody.
void send_line(const char* format, ...) VELMOR_PRINTF_FORMAT(1, 2);

// Writes the formatted text to standard error as is and exits with status 1.
[[noreturn]] void fatal_error(const char* format, ...) VELMOR_PRINTF_FORMAT(1, 2);

// Ends the process at once with the given status (quit, end of input, fatal
// errors), every thread with it; a fuzz build ends one run instead.
[[noreturn]] void process_exit(int status);

void* my_malloc(std::size_t size);

int text_equal_nocase(const char* a, const char* b);

// How many of the length bytes of text to show when at most limit may be:
// length itself if it fits, else limit moved back to the start of the UTF-8
// character it would split (text that is not UTF-8 is cut at limit).
std::size_t text_cut_length(const char* text, std::size_t length, std::size_t limit);
