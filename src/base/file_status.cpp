// Before any header: off_t, fstat and pread are 64-bit on 32-bit Linux too,
// so a large file neither fails to open nor reads at a wrapped offset.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "base/file_status.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <climits>

#ifdef _WIN32

file_id file_open_regular(const char* name) {
  if (name == nullptr || *name == '\0') return file_none;
  const int fd = _open(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return file_none;
  struct _stat64 status;
  if (_fstat64(fd, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
    _close(fd);
    return file_none;
  }
  return fd;
}

bool file_status_of(file_id file, file_status& status) {
  if (file == file_none) return false;
  struct _stat64 now;
  if (_fstat64(static_cast<int>(file), &now) != 0) return false;
  status.size = now.st_size;
  status.modified = static_cast<std::int64_t>(now.st_mtime);
  return true;
}

bool file_read_at(file_id file, std::int64_t offset, void* buffer, std::size_t size) {
  if (file == file_none || offset < 0 || size > INT_MAX) return false;
  const int fd = static_cast<int>(file);
  if (_lseeki64(fd, offset, SEEK_SET) != offset) return false;
  char* into = static_cast<char*>(buffer);
  while (size > 0) {
    const int got = _read(fd, into, static_cast<unsigned>(size));
    if (got <= 0) return false;
    into += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

void file_close(file_id file) {
  if (file != file_none) _close(static_cast<int>(file));
}

#else

file_id file_open_regular(const char* name) {
  if (name == nullptr || *name == '\0') return file_none;
  // Without O_NONBLOCK a named pipe would hold the open until some writer
  // came; with it the pipe opens at once and is refused below.
  int fd;
  do {
    fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return file_none;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return file_none;
  }
  return fd;
}

bool file_status_of(file_id file, file_status& status) {
  if (file == file_none) return false;
  struct stat now;
  if (fstat(static_cast<int>(file), &now) != 0) return false;
  status.size = static_cast<std::int64_t>(now.st_size);
  status.modified = static_cast<std::int64_t>(now.st_mtim.tv_sec) * 1000000000 + now.st_mtim.tv_nsec;
  return true;
}

bool file_read_at(file_id file, std::int64_t offset, void* buffer, std::size_t size) {
  if (file == file_none || offset < 0) return false;
  // An offset the system's type cannot hold is as unreadable as one past the end.
  if (static_cast<std::int64_t>(static_cast<off_t>(offset)) != offset) return false;
  char* into = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t got = pread(static_cast<int>(file), into, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    into += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
  return true;
}

void file_close(file_id file) {
  if (file != file_none) close(static_cast<int>(file));
}

#endif
