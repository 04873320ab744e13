// Read-only memory mapping of whole files, and the one directory test the
// table loader needs: the operating-system side of reading large data files
// on demand.
#pragma once

#include <cstddef>
#include <cstdint>

// A file mapped for reading. data is null when nothing is mapped; the
// system handle stays inside base (it is only needed to unmap).
struct mapped_file {
  const std::uint8_t* data = nullptr;
  std::uint64_t size = 0;
  void* handle = nullptr;  // the mapping object where the system keeps one
};

// Why mapped_file_open failed.
enum mapped_file_status { mapped_ok = 0, mapped_missing, mapped_unreadable, mapped_too_large, mapped_empty };

// Maps the whole file at path read-only into file. Never reads the file's
// contents (pages arrive when touched). Refuses a file larger than this
// build's address space can hold (mapped_too_large) and an empty one.
mapped_file_status mapped_file_open(const char* path, mapped_file& file);

// Unmaps a file mapped_file_open mapped; a no-op for an empty record.
void mapped_file_close(mapped_file& file);

// Whether path names an existing directory.
bool directory_exists(const char* path);

// The character that separates the directories of a search path here:
// ';' on Windows, ':' elsewhere.
char path_list_separator();
