#include "base/bitbase_library.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

#include "base/services.h"

std::uint8_t bitbases_loaded = 0;
egbb_probe_function egbb_probe = nullptr;

namespace {

using egbb_load_function = int (*)(const char*, int, int);

void* library_handle = nullptr;

void forget_library() {
  bitbases_loaded = 0;
  egbb_probe = nullptr;
  if (library_handle != nullptr) {
    dlclose(library_handle);
    library_handle = nullptr;
  }
}

}  // namespace

void egbb_load(const char* directory, int megabytes) {
  forget_library();

  std::size_t directory_length = std::strlen(directory);
  static const char file_name[] = "egbbso.so";
  char* path = static_cast<char*>(my_malloc(directory_length + sizeof(file_name)));
  std::memcpy(path, directory, directory_length);
  std::memcpy(path + directory_length, file_name, sizeof(file_name));
  void* handle = dlopen(path, RTLD_LAZY);
  std::free(path);
  if (handle == nullptr) {
    std::puts("EgbbProbe not Loaded!");
    return;
  }

  // A library without both entry points cannot be used; calling through a
  // missing one would crash, so it counts as not loaded.
  auto load_entry = reinterpret_cast<egbb_load_function>(dlsym(handle, "load_egbb_5men"));
  auto probe_entry = reinterpret_cast<egbb_probe_function>(dlsym(handle, "probe_egbb_5men"));
  if (load_entry == nullptr || probe_entry == nullptr) {
    dlclose(handle);
    std::puts("EgbbProbe not Loaded!");
    return;
  }

  library_handle = handle;
  egbb_probe = probe_entry;
  // The cache size is passed in bytes as an int: keep it representable.
  if (megabytes < 0) megabytes = 0;
  if (megabytes > 2047) megabytes = 2047;
  load_entry(directory, megabytes * 1048576, 1);
  bitbases_loaded = 1;
}
