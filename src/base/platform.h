// The operating system as the engine sees it: clocks, memory pages,
// threads, libraries, files and the bytes of standard input. Each function
// has one implementation for POSIX systems (platform_posix.cpp) and one for
// Windows (platform_windows.cpp), chosen at compile time. No file above
// base/ names a system header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Seconds of wall-clock time. Only differences are meaningful; never 0.
double now_real();
// Seconds of processor time the whole process has spent in its own code.
double now_cpu();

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
// yet (it must begin on a large-page boundary for them to fit); a block
// partly touched already keeps the small pages it has. Takes as long as
// writing the whole block once.
void settle_pages(void* block, std::size_t size);

// Where large pages come only as a block of their own, taken whole at
// allocation (Windows, for a process allowed to lock pages in memory): size
// zeroed bytes on large pages, all in place, starting on a large-page
// boundary. Null where the system refuses them, and always where
// settle_pages gives large pages instead. Release with release_zeroed_pages
// and the same size.
void* large_zeroed_pages(std::size_t size);

// Keeps every thread's heap allocations in one pool. The engine's threads
// allocate only while setting up, so one pool costs nothing; a pool per
// thread (64 MB of address space each, where the C library keeps them) may
// take, under an address-space limit, the room that the search threads'
// stacks and the input reader's need, and whether it does varies from run
// to run. Call before any thread starts.
void heap_single_pool();

// A running thread, owned by whoever started it until thread_join.
struct platform_thread;

// The stack of every thread that searches: deep searches keep move lists
// on the stack, so no platform's default (1 MB on Windows) is relied on. A
// few kilobytes a ply over at most a few hundred plies fit well within it.
constexpr std::size_t search_stack_bytes = std::size_t{8} << 20;

// Starts body(argument) on a new thread with a stack of stack_bytes (0: the
// system's default). Null when the system refuses the thread.
platform_thread* thread_start(void (*body)(void*), void* argument, std::size_t stack_bytes);
// Waits until the thread's body has returned and frees the record.
void thread_join(platform_thread* thread);

// A loaded shared library (a .so, or a DLL on Windows).
struct platform_library;
// Any entry point of a library; cast to its real type before calling.
using library_entry = void (*)();

// Loads the library file at path; null when it cannot be loaded.
platform_library* library_open(const char* path);
// The named entry point of the library; null when it has none.
library_entry library_symbol(platform_library* library, const char* name);
void library_close(platform_library* library);

// What the file system says of a path or an open file.
struct file_status_record {
  bool exists = false;   // the path names something the process may look at
  bool regular = false;  // a plain file: positionable, with a fixed size
  bool directory = false;
  std::int64_t size = -1;  // bytes of a regular file, else -1
};

file_status_record file_status(const char* path);
file_status_record file_status_open(std::FILE* file);

// Opens the file for binary reading without waiting for a writer when it is
// a named pipe; null when it cannot be opened. Files over 2 GiB are read in
// full on every platform (see file_seek).
std::FILE* file_open_for_reading(const char* path);

// Moves the file's position to offset bytes from its start, offsets beyond
// 2 GiB included; false on failure (an unpositionable file).
bool file_seek(std::FILE* file, std::int64_t offset);

// Reads up to size bytes of standard input as they arrive: returns the
// count read (at least 1), 0 at end of input, or -1 when reading failed.
// Where the system can tell, 0 also once standard output has lost its
// reader while this call waited: a session nobody hears is over.
long long standard_input_read(char* buffer, std::size_t size);

// What the last failed call of this file met, as text for a message.
const char* platform_failure_text();
