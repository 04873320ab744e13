// The platform services on Windows.
#if defined(_WIN32)

#include "base/platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <process.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include "base/services.h"

double now_real() {
  // The performance counter: steady, and exact to well below a millisecond,
  // where the system time may move in steps of 15 ms.
  static const double seconds_per_tick = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1.0 / static_cast<double>(frequency.QuadPart);
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  // One second added so that the reading is never 0, which callers take
  // for "no reading".
  return 1.0 + static_cast<double>(counter.QuadPart) * seconds_per_tick;
}

double now_cpu() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
    fatal_error("now_cpu(): GetProcessTimes(): error %lu\n", static_cast<unsigned long>(GetLastError()));
  }
  const unsigned long long ticks =
      static_cast<unsigned long long>(user.dwHighDateTime) << 32 | static_cast<unsigned long long>(user.dwLowDateTime);
  return static_cast<double>(ticks) * 1.0e-7;  // 100 ns ticks
}

unsigned long long physical_memory_bytes() {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof(status);
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return static_cast<unsigned long long>(status.ullTotalPhys);
}

void* zeroed_pages(std::size_t size) {
  // Committed pages read as zeros and get physical memory on first touch.
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void release_zeroed_pages(void* block, std::size_t size) {
  (void)size;
  if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

void rezero_pages(void* block, std::size_t size) {
  // Decommitting and committing again would hand the pages back, but the
  // second step may be refused once the memory is gone: written over, the
  // block stays usable whatever else the machine runs.
  std::memset(block, 0, size);
}

void* large_zeroed_pages(std::size_t size) {
  const SIZE_T large_page = GetLargePageMinimum();
  if (large_page == 0) return nullptr;
  // The privilege must be held by the account and switched on in the
  // process's token; without it the allocation below is refused.
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return nullptr;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // AdjustTokenPrivileges succeeds without granting what the account lacks;
  // only the last error tells.
  const bool enabled = LookupPrivilegeValueA(nullptr, "SeLockMemoryPrivilege", &privileges.Privileges[0].Luid) &&
                       AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                       GetLastError() == ERROR_SUCCESS;
  CloseHandle(token);
  if (!enabled) return nullptr;
  const SIZE_T rounded = (size + large_page - 1) & ~(large_page - 1);
  return VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE);
}

void settle_pages(void* block, std::size_t size) {
  // Large pages need a user privilege and memory taken at allocation:
  // there is no hint to give. One write per small page brings each in.
  constexpr std::size_t small_page_bytes = 4096;
  volatile char* bytes = static_cast<volatile char*>(block);
  for (std::size_t i = 0; i < size; i += small_page_bytes) bytes[i] = 0;
}

struct platform_thread {
  HANDLE handle;
  void (*body)(void*);
  void* argument;
};

namespace {

unsigned __stdcall thread_entry(void* record) {
  platform_thread* thread = static_cast<platform_thread*>(record);
  thread->body(thread->argument);
  return 0;
}

}  // namespace

// The C run-time's heap is one pool for every thread already.
void heap_single_pool() {}

platform_thread* thread_start(void (*body)(void*), void* argument, std::size_t stack_bytes) {
  platform_thread* thread = new (std::nothrow) platform_thread{nullptr, body, argument};
  if (thread == nullptr) return nullptr;
  // The size is the stack's reservation, like a POSIX thread's stack size;
  // without the flag it would be the memory committed at once.
  const std::uintptr_t handle = _beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), thread_entry, thread,
                                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (handle == 0) {
    delete thread;
    return nullptr;
  }
  thread->handle = reinterpret_cast<HANDLE>(handle);
  return thread;
}

void thread_join(platform_thread* thread) {
  if (thread == nullptr) return;
  WaitForSingleObject(thread->handle, INFINITE);
  CloseHandle(thread->handle);
  delete thread;
}

platform_library* library_open(const char* path) { return reinterpret_cast<platform_library*>(LoadLibraryA(path)); }

library_entry library_symbol(platform_library* library, const char* name) {
  // GetProcAddress returns one generic function type; void (*)() is the
  // type every function pointer may pass through.
  return reinterpret_cast<library_entry>(
      reinterpret_cast<void (*)()>(GetProcAddress(reinterpret_cast<HMODULE>(library), name)));
}

void library_close(platform_library* library) {
  if (library != nullptr) FreeLibrary(reinterpret_cast<HMODULE>(library));
}

namespace {

file_status_record status_from(const struct _stat64& status) {
  file_status_record record;
  record.exists = true;
  record.regular = (status.st_mode & _S_IFMT) == _S_IFREG;
  record.directory = (status.st_mode & _S_IFMT) == _S_IFDIR;
  record.size = record.regular ? static_cast<std::int64_t>(status.st_size) : -1;
  return record;
}

}  // namespace

file_status_record file_status(const char* path) {
  struct _stat64 status;
  if (_stat64(path, &status) != 0) return file_status_record{};
  return status_from(status);
}

file_status_record file_status_open(std::FILE* file) {
  struct _stat64 status;
  if (_fstat64(_fileno(file), &status) != 0) return file_status_record{};
  return status_from(status);
}

std::FILE* file_open_for_reading(const char* path) {
  // Opening a named pipe here does not wait for its writer.
  return std::fopen(path, "rb");
}

bool file_seek(std::FILE* file, std::int64_t offset) {
  if (offset < 0) return false;
  return _fseeki64(file, offset, SEEK_SET) == 0;
}

namespace {

// The failure of the last call that failed with a system error code; 0
// when the C library's errno says more.
thread_local DWORD last_system_error = 0;

}  // namespace

long long standard_input_read(char* buffer, std::size_t size) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  // A process started without standard input has nothing to read.
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return 0;
  const DWORD wanted = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
  // A pipe ends only when its writer has gone: a read of no bytes is the
  // writer's empty write. At a console or in a file, no bytes is the end
  // (Ctrl+Z at a console).
  const bool pipe = GetFileType(input) == FILE_TYPE_PIPE;
  for (;;) {
    DWORD got = 0;
    if (ReadFile(input, buffer, wanted, &got, nullptr)) {
      if (got == 0 && pipe) continue;
      return static_cast<long long>(got);
    }
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    last_system_error = error;
    return -1;
  }
}

const char* platform_failure_text() {
  thread_local char text[64];
  if (last_system_error != 0) {
    std::snprintf(text, sizeof(text), "system error %lu", static_cast<unsigned long>(last_system_error));
    last_system_error = 0;
    return text;
  }
  return std::strerror(errno);
}

#endif
