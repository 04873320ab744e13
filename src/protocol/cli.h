// Command-line tools beside UCI mode. argv[0] is the tool's own word
// ("perft", "eval", "bench"), the rest its arguments; each returns the exit status.
#pragma once

int cli_perft(int argc, char** argv);
int cli_eval(int argc, char** argv);
int cli_bench(int argc, char** argv);
