// Files read by offset, for readers that must survive whatever a name turns
// out to be: a pipe, a device, a directory, a file that shrinks or grows
// while it is open. Nothing here ever waits for a writer or ends the process.
#pragma once

#include <cstddef>
#include <cstdint>

// An open file as the system numbers it; file_none when there is none.
using file_id = std::intptr_t;
constexpr file_id file_none = -1;

// What the system says of an open file now: its size in bytes and a stamp
// that changes whenever its contents are written.
struct file_status {
  std::int64_t size = 0;
  std::int64_t modified = 0;
};

// Opens name for reading when it is a regular file (a pipe, a device or a
// directory is refused without waiting for anything to arrive on it);
// file_none when it is missing, unreadable or not a regular file.
file_id file_open_regular(const char* name);

// The file's current size and stamp into status; false when the system
// cannot say (the record is then left as it was).
bool file_status_of(file_id file, file_status& status);

// Reads exactly size bytes from offset (64-bit, so files beyond 2 GiB are
// read on every platform) into buffer; false on any error, on a negative
// offset and on a short read. Never changes a position others rely on.
bool file_read_at(file_id file, std::int64_t offset, void* buffer, std::size_t size);

// Closes the file; file_none is ignored.
void file_close(file_id file);
