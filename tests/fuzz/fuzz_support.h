// Pieces shared by the fuzz targets. In the fuzz build (VELMOR_FUZZ) the
// engine's process exits -- fatal errors, quit, end of input -- call
// fuzz_process_exit instead of exit, which throws fuzz_exit so that the
// target ends the run and the fuzzer goes on with the next input.
#pragma once

struct fuzz_exit {
    int status;
};

[[noreturn]] void fuzz_process_exit(int status);
