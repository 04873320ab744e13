#include "base/services.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>
#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <unistd.h>
#define VELMOR_HAVE_MMAP 1
#endif
#include <sys/time.h>

#ifdef VELMOR_FUZZ
// The fuzz targets end one run where the engine would end the process.
[[noreturn]] void fuzz_process_exit(int status);
#endif

void send_line(const char* format, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(buffer, sizeof(buffer) - 1, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return;
  }
  if (static_cast<std::size_t>(length) < sizeof(buffer) - 1) {
    buffer[length] = '\n';
    std::fwrite(buffer, 1, static_cast<std::size_t>(length) + 1, stdout);
    va_end(again);
    return;
  }
  // A line that does not fit the stack buffer (an option listing echoing a
  // long stored value) is formatted again at its exact size, so it is
  // neither cut nor written past the end, and still goes out in one write.
  std::size_t size = static_cast<std::size_t>(length) + 2;
  char* long_line = static_cast<char*>(my_malloc(size));
  std::vsnprintf(long_line, size, format, again);
  va_end(again);
  long_line[length] = '\n';
  std::fwrite(long_line, 1, static_cast<std::size_t>(length) + 1, stdout);
  std::free(long_line);
}

void fatal_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  process_exit(1);
}

void process_exit(int status) {
  // Worker threads may still be searching: leave without running static
  // destructors under them. Both streams are unbuffered, nothing is lost.
  std::fflush(stdout);
  std::fflush(stderr);
#ifdef VELMOR_FUZZ
  fuzz_process_exit(status);
#else
  std::_Exit(status);
#endif
}

void* my_malloc(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) {
    fatal_error("my_malloc(): malloc(): %s\n", std::strerror(errno));
  }
  return block;
}

unsigned long long physical_memory_bytes() {
#if defined(VELMOR_HAVE_MMAP) && defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0)
    return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page_size);
#endif
  return 0;
}

void* zeroed_pages(std::size_t size) {
#if defined(VELMOR_HAVE_MMAP)
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
#else
  return std::calloc(size, 1);
#endif
}

void release_zeroed_pages(void* block, std::size_t size) {
  if (block == nullptr) return;
#if defined(VELMOR_HAVE_MMAP)
  munmap(block, size);
#else
  (void)size;
  std::free(block);
#endif
}

void rezero_pages(void* block, std::size_t size) {
#if defined(VELMOR_HAVE_MMAP) && defined(MADV_DONTNEED)
  // A private anonymous mapping reads as zeros after this: the clear costs
  // nothing now, and a page is zeroed only if a search touches it again.
  if (madvise(block, size, MADV_DONTNEED) == 0) return;
#endif
  std::memset(block, 0, size);
}

void settle_pages(void* block, std::size_t size) {
#if defined(VELMOR_HAVE_MMAP) && defined(MADV_HUGEPAGE)
  madvise(block, size, MADV_HUGEPAGE);  // a hint: failure leaves small pages
#endif
#if defined(VELMOR_HAVE_MMAP) && defined(MADV_POPULATE_WRITE)
  if (madvise(block, size, MADV_POPULATE_WRITE) == 0) return;
#endif
  // One write per small page brings each page in, large or small.
  constexpr std::size_t small_page_bytes = 4096;
  volatile char* bytes = static_cast<volatile char*>(block);
  for (std::size_t i = 0; i < size; i += small_page_bytes) bytes[i] = 0;
}

void my_file_read_line(char* buffer, int size) {
  if (std::fgets(buffer, size, stdin) == nullptr) {
    if (std::feof(stdin)) process_exit(0);
    fatal_error("my_file_read_line(): fgets(): %s\n", std::strerror(errno));
  }
  char* newline = std::strchr(buffer, '\n');
  if (newline != nullptr) *newline = '\0';
}

double now_real() {
  struct timeval tv;
  if (gettimeofday(&tv, nullptr) == -1) {
    fatal_error("now_real(): gettimeofday(): %s\n", std::strerror(errno));
  }
  return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 0.000001;
}

double now_cpu() {
  struct rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) == -1) {
    fatal_error("now_cpu(): getrusage(): %s\n", std::strerror(errno));
  }
  return static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) * 0.000001;
}

int text_equal_nocase(const char* a, const char* b) {
  // Bytes above 127 are valid input; tolower of a negative char is undefined.
  for (;; ++a, ++b) {
    int x = std::tolower(static_cast<unsigned char>(*a));
    int y = std::tolower(static_cast<unsigned char>(*b));
    if (x != y) return 0;
    if (x == 0) return 1;
  }
}
