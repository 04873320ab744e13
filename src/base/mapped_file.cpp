// 64-bit file offsets on 32-bit systems too: without them open and fstat
// fail on a file over 2 GiB, which then reads as unreadable rather than as
// too large to map. Must precede every system header.
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64
#endif

#include "base/mapped_file.h"

#include <cstdint>
#include <limits>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace {

// A 32-bit build cannot map anything near its whole address space; leave
// room for the program itself.
constexpr std::uint64_t largest_mapping =
    sizeof(void*) >= 8 ? std::numeric_limits<std::uint64_t>::max() : (std::uint64_t{1} << 31);

}  // namespace

#ifdef _WIN32

mapped_file_status mapped_file_open(const char* path, mapped_file& file) {
  file = mapped_file{};
  HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? mapped_missing : mapped_unreadable;
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) {
    CloseHandle(handle);
    return mapped_unreadable;
  }
  const std::uint64_t bytes = static_cast<std::uint64_t>(size.QuadPart);
  if (bytes == 0) {
    CloseHandle(handle);
    return mapped_empty;
  }
  if (bytes > largest_mapping) {
    CloseHandle(handle);
    return mapped_too_large;
  }
  HANDLE mapping = CreateFileMappingA(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
  CloseHandle(handle);  // the mapping keeps the file open
  if (mapping == nullptr) return mapped_unreadable;
  void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (view == nullptr) {
    CloseHandle(mapping);
    return mapped_too_large;
  }
  file.data = static_cast<const std::uint8_t*>(view);
  file.size = bytes;
  file.handle = mapping;
  return mapped_ok;
}

void mapped_file_close(mapped_file& file) {
  if (file.data != nullptr) UnmapViewOfFile(file.data);
  if (file.handle != nullptr) CloseHandle(static_cast<HANDLE>(file.handle));
  file = mapped_file{};
}

bool directory_exists(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

char path_list_separator() { return ';'; }

#else

mapped_file_status mapped_file_open(const char* path, mapped_file& file) {
  file = mapped_file{};
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? mapped_missing : mapped_unreadable;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return mapped_unreadable;
  }
  const std::uint64_t bytes = static_cast<std::uint64_t>(info.st_size);
  if (bytes == 0) {
    close(fd);
    return mapped_empty;
  }
  if (bytes > largest_mapping || bytes > std::numeric_limits<std::size_t>::max()) {
    close(fd);
    return mapped_too_large;
  }
  void* view = mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ, MAP_SHARED, fd, 0);
  close(fd);  // the mapping keeps the file open
  if (view == MAP_FAILED) return mapped_too_large;
  // Probes touch a few bytes here and there: reading ahead would only waste
  // memory and disk time.
  madvise(view, static_cast<std::size_t>(bytes), MADV_RANDOM);
  file.data = static_cast<const std::uint8_t*>(view);
  file.size = bytes;
  return mapped_ok;
}

void mapped_file_close(mapped_file& file) {
  if (file.data != nullptr) munmap(const_cast<std::uint8_t*>(file.data), static_cast<std::size_t>(file.size));
  file = mapped_file{};
}

bool directory_exists(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

char path_list_separator() { return ':'; }

#endif
