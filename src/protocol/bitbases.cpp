/*
 * Connects the bitbase library to the search through one function pointer, and words the outcome
 * of a load for the GUI. Opening is silent, so its status has to be passed on to the report.
 */
#include "protocol/bitbases.h"

#include "base/services.h"
#include "search/search.h"

egbb_status bitbases_open(const char* directory, int megabytes) {
  const egbb_status status = egbb_load(directory, megabytes);
  // Assigned after every load, so a failed reload also takes away the probe of an earlier one.
  search_bitbase_probe = bitbases_loaded ? egbb_probe : nullptr;
  return status;
}

void bitbases_report(egbb_status status, const char* directory) {
  switch (status) {
    case egbb_status::not_loaded:
      send_line("info string EgbbProbe not Loaded!");
      send_line("info string bitbases not loaded from %s", directory);
      break;
    case egbb_status::no_tables:
      send_line("info string bitbases loaded from %s, but the library found no tables there", directory);
      break;
    case egbb_status::loaded: send_line("info string bitbases loaded from %s", directory); break;
  }
}
