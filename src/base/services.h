// Output, fatal errors, input lines, clocks and allocation: the small
// services every other layer relies on. Failures here end the process.
#pragma once

#include <cstddef>

// One protocol line to standard output, newline appended, one write per line.
void send_line(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the formatted text to standard error as is and exits with status 1.
[[noreturn]] void fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Ends the process at once with the given status (quit, end of input, fatal
// errors); a fuzz build ends one run instead.
[[noreturn]] void process_exit(int status);

void* my_malloc(std::size_t size);

// Bytes of physical memory in the machine; 0 when the system does not say.
unsigned long long physical_memory_bytes();

// Size bytes of zeroed memory whose pages the system provides only when
// first touched, so that asking is cheap however large the block; null when
// the system refuses. Release with release_zeroed_pages and the same size.
void* zeroed_pages(std::size_t size);
void release_zeroed_pages(void* block, std::size_t size);

// Makes a block of zeroed_pages all zero again. Where the system allows,
// its pages are handed back and come back zeroed on their next touch.
void rezero_pages(void* block, std::size_t size);

// Puts every page of a block of zeroed_pages in place now, large pages where
// the system gives them, so that touching the block later never waits for
// the system: a large page taken on first touch in mid-search may stop the
// thread for milliseconds while the system zeroes or compacts memory for
// it. Large pages are asked for only here, on a block no one has touched
// yet (begin on a large-page boundary for them to fit); a block partly
// touched already stays on the small pages it has. Takes as long as writing
// the whole block once.
void settle_pages(void* block, std::size_t size);

// Reads one line of standard input into buffer (newline removed, carriage
// return kept); exits with status 0 at end of input.
void my_file_read_line(char* buffer, int size);

double now_real();
double now_cpu();

int text_equal_nocase(const char* a, const char* b);
