#include "protocol/bitbases.h"

#include "base/bitbase_library.h"
#include "search/search.h"

void bitbases_open(const char* directory, int megabytes) {
  egbb_load(directory, megabytes);
  search_bitbase_probe = bitbases_loaded ? egbb_probe : nullptr;
}
