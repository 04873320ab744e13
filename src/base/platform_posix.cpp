// The platform services on POSIX systems (Linux, the BSDs, macOS).
#if !defined(_WIN32)

// 64-bit file offsets on 32-bit systems too: books over 2 GiB open and
// position in full. Must precede every system header.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "base/platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <dlfcn.h>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "base/services.h"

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

unsigned long long physical_memory_bytes() {
#if defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0)
    return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page_size);
#endif
  return 0;
}

void* zeroed_pages(std::size_t size) {
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void release_zeroed_pages(void* block, std::size_t size) {
  if (block != nullptr) munmap(block, size);
}

void rezero_pages(void* block, std::size_t size) {
#if defined(MADV_DONTNEED)
  // A private anonymous mapping reads as zeros after this: the clear costs
  // nothing now, and a page is zeroed only if a search touches it again.
  if (madvise(block, size, MADV_DONTNEED) == 0) return;
#endif
  std::memset(block, 0, size);
}

void* large_zeroed_pages(std::size_t size) {
  (void)size;
  return nullptr;
}

void settle_pages(void* block, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  madvise(block, size, MADV_HUGEPAGE);  // a hint: its failure leaves small pages
#endif
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  if (madvise(block, size, MADV_POPULATE_WRITE) == 0) return;
#endif
  // One write per small page brings each page in, large or small.
  constexpr std::size_t small_page_bytes = 4096;
  volatile char* bytes = static_cast<volatile char*>(block);
  for (std::size_t i = 0; i < size; i += small_page_bytes) bytes[i] = 0;
}

struct platform_thread {
  pthread_t id;
  void (*body)(void*);
  void* argument;
};

namespace {

void* thread_entry(void* record) {
  platform_thread* thread = static_cast<platform_thread*>(record);
  thread->body(thread->argument);
  return nullptr;
}

}  // namespace

void heap_single_pool() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
}

platform_thread* thread_start(void (*body)(void*), void* argument, std::size_t stack_bytes) {
  platform_thread* thread = new (std::nothrow) platform_thread{pthread_t{}, body, argument};
  if (thread == nullptr) return nullptr;
  pthread_attr_t attributes;
  const bool have_attributes = pthread_attr_init(&attributes) == 0;
  if (have_attributes && stack_bytes != 0) pthread_attr_setstacksize(&attributes, stack_bytes);
  const int result = pthread_create(&thread->id, have_attributes ? &attributes : nullptr, thread_entry, thread);
  if (have_attributes) pthread_attr_destroy(&attributes);
  if (result != 0) {
    delete thread;
    return nullptr;
  }
  return thread;
}

void thread_join(platform_thread* thread) {
  if (thread == nullptr) return;
  pthread_join(thread->id, nullptr);
  delete thread;
}

platform_library* library_open(const char* path) { return static_cast<platform_library*>(dlopen(path, RTLD_LAZY)); }

library_entry library_symbol(platform_library* library, const char* name) {
  // The round trip through an object pointer is how dlsym hands out code
  // addresses on every POSIX system.
  return reinterpret_cast<library_entry>(dlsym(library, name));
}

void library_close(platform_library* library) {
  if (library != nullptr) dlclose(library);
}

namespace {

file_status_record status_from(const struct stat& status) {
  file_status_record record;
  record.exists = true;
  record.regular = S_ISREG(status.st_mode);
  record.directory = S_ISDIR(status.st_mode);
  record.size = record.regular ? static_cast<std::int64_t>(status.st_size) : -1;
  return record;
}

}  // namespace

file_status_record file_status(const char* path) {
  struct stat status;
  if (stat(path, &status) != 0) return file_status_record{};
  return status_from(status);
}

file_status_record file_status_open(std::FILE* file) {
  struct stat status;
  if (fstat(fileno(file), &status) != 0) return file_status_record{};
  return status_from(status);
}

std::FILE* file_open_for_reading(const char* path) {
  // Opening a named pipe waits for its writer unless asked not to; once
  // open, reads wait for data again, like those of any other file.
  const int fd = open(path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) close(fd);
  return file;
}

static_assert(sizeof(off_t) >= sizeof(std::int64_t), "file offsets must reach beyond 2 GiB");

bool file_seek(std::FILE* file, std::int64_t offset) {
  if (offset < 0) return false;
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

long long standard_input_read(char* buffer, std::size_t size) {
  // While waiting for input, standard output is watched too: once its
  // reader has gone (a pipe reports an error on its writing end), nobody
  // hears the engine any more, which ends the session like the end of the
  // input, at once rather than at the next line the engine writes.
  static bool watch_output = true;
  for (;;) {
    if (watch_output) {
      pollfd watched[2] = {{0, POLLIN, 0}, {1, 0, 0}};
      const int ready = poll(watched, 2, -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0 || (watched[1].revents & POLLNVAL) != 0) {
        watch_output = false;  // no watch where poll cannot give one
      } else if ((watched[1].revents & (POLLERR | POLLHUP)) != 0) {
        return 0;
      } else if (watched[0].revents == 0) {
        continue;
      }
    }
    const ssize_t got = read(0, buffer, size);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

const char* platform_failure_text() { return std::strerror(errno); }

#endif
