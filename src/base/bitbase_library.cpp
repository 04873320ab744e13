#include "base/bitbase_library.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/platform.h"
#include "base/services.h"

std::uint8_t bitbases_loaded = 0;
egbb_probe_function egbb_probe = nullptr;

namespace {

using egbb_load_function = int (*)(const char*, int, int);

platform_library* library_handle = nullptr;

// The library's file in the directory: the Windows builds of the library
// are DLLs named for the width of the process that loads them.
#if defined(_WIN32) && (defined(_WIN64) || defined(__x86_64__) || defined(__aarch64__))
constexpr char library_file_name[] = "egbbdll64.dll";
#elif defined(_WIN32)
constexpr char library_file_name[] = "egbbdll.dll";
#else
constexpr char library_file_name[] = "egbbso.so";
#endif

void forget_library() {
  bitbases_loaded = 0;
  egbb_probe = nullptr;
  if (library_handle != nullptr) {
    library_close(library_handle);
    library_handle = nullptr;
  }
}

}  // namespace

egbb_status egbb_load(const char* directory, int megabytes) {
  forget_library();

  std::size_t directory_length = std::strlen(directory);
  char* path = static_cast<char*>(my_malloc(directory_length + sizeof(library_file_name)));
  std::memcpy(path, directory, directory_length);
  std::memcpy(path + directory_length, library_file_name, sizeof(library_file_name));
  platform_library* handle = library_open(path);
  std::free(path);
  if (handle == nullptr) return egbb_status::not_loaded;

  // A library without both entry points cannot be used; calling through a
  // missing one would crash, so it counts as not loaded.
  auto load_entry = reinterpret_cast<egbb_load_function>(library_symbol(handle, "load_egbb_5men"));
  auto probe_entry = reinterpret_cast<egbb_probe_function>(library_symbol(handle, "probe_egbb_5men"));
  if (load_entry == nullptr || probe_entry == nullptr) {
    library_close(handle);
    return egbb_status::not_loaded;
  }

  library_handle = handle;
  egbb_probe = probe_entry;
  // The cache size is passed in bytes as an int: keep it representable.
  if (megabytes < 0) megabytes = 0;
  if (megabytes > 2047) megabytes = 2047;
  // The library's answer is whether it found tables in the directory.
  const int found = load_entry(directory, megabytes * 1048576, 1);
  bitbases_loaded = 1;
  return found != 0 ? egbb_status::loaded : egbb_status::no_tables;
}
