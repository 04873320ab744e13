#include "base/services.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef VELMOR_FUZZ
// The fuzz targets end one run where the engine would end the process.
[[noreturn]] void fuzz_process_exit(int status);
#endif

namespace {

// With SIGPIPE ignored (a parent may pass that on), a closed output fails
// every write instead of ending the process: without this check the
// search would go on at full speed on every thread for nobody.
void write_output(const char* text, std::size_t size) {
  if (std::fwrite(text, 1, size, stdout) != size) process_exit(0);
}

}  // namespace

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
    va_end(again);
    write_output(buffer, static_cast<std::size_t>(length) + 1);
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
  write_output(long_line, static_cast<std::size_t>(length) + 1);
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

int text_equal_nocase(const char* a, const char* b) {
  // Bytes above 127 are valid input; tolower of a negative char is undefined.
  for (;; ++a, ++b) {
    int x = std::tolower(static_cast<unsigned char>(*a));
    int y = std::tolower(static_cast<unsigned char>(*b));
    if (x != y) return 0;
    if (x == 0) return 1;
  }
}

std::size_t text_cut_length(const char* text, std::size_t length, std::size_t limit) {
  if (length <= limit) return length;
  // A character takes at most four bytes: its first byte and up to three
  // continuation bytes (10xxxxxx) after it.
  constexpr std::size_t most_continuations = 3;
  auto continuation = [text](std::size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
  std::size_t cut = limit;
  while (cut > 0 && limit - cut < most_continuations && continuation(cut)) --cut;
  return continuation(cut) ? limit : cut;
}
