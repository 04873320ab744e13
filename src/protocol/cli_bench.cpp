// velmor bench [DEPTH]: a fixed set of positions searched to a fixed depth,
// one thread, a cleared 16 MB table for each; the node total is the
// engine's search signature and must not vary from run to run.
#include <cstdio>
#include <cstdlib>

#include "base/services.h"
#include "board/board.h"
#include "control/search_start.h"
#include "control/search_state.h"
#include "protocol/cli.h"
#include "protocol/engine_settings.h"
#include "protocol/options.h"
#include "search/hash_table.h"

namespace {

constexpr int bench_default_depth = 9;

const char* const bench_positions[] = {
    // Openings
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2",
    "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4",
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ - 0 6",
    "rnbqkbnr/ppp2ppp/4p3/3pP3/3P4/8/PPP2PPP/RNBQKBNR b KQkq - 0 3",
    "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqkbnr/pp2pppp/2p5/3p4/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 3",
    // Middlegames
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
    "r2q1rk1/1b1nbppp/p2ppn2/1p6/3NPP2/1BN1B3/PPP1Q1PP/R4RK1 w - - 0 11",
    "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 12",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - - 0 13",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "r3r1k1/pp3pbp/1qp3p1/2B5/2BP2b1/Q1n2N2/P4PPP/3R1K1R b - - 0 17",
    // Endgames
    "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
    "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1",
    "4k3/8/8/3PK3/8/8/r7/7R b - - 0 1",
    "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",
    "8/8/8/3k4/8/8/2r5/KQ6 w - - 0 1",
    "8/8/8/8/3k4/8/8/KBN5 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/5pk1/6p1/3n3p/7P/4N1P1/5PK1/8 w - - 0 1",
    "8/8/4k3/8/2K5/8/3Q4/8 w - - 0 1",
    "7k/8/6K1/5Q2/8/8/8/8 w - - 0 1",
    // Mates
    "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",
    "2r3k1/5ppp/8/8/8/8/3Q1PPP/3R2K1 w - - 0 1",
    "6rk/6pp/8/6N1/8/8/8/K6Q w - - 0 1",
    "4k3/8/8/8/8/8/8/RR5K w - - 0 1",
    // Promotions
    "8/P7/8/8/8/8/7k/K7 w - - 0 1",
    "8/1P6/8/8/8/8/6pk/K7 w - - 0 1",
    "3q3k/4P3/8/8/8/8/8/K7 w - - 0 1",
    "r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1",
};

bool read_depth(const char* text, int& depth) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > 63) return false;
  depth = static_cast<int>(value);
  return true;
}

// A search to a depth, as a go would start it but without reports: the
// table starts empty, so that every run searches exactly the same tree.
std::uint64_t bench_search(const char* fen, int depth) {
  board_from_fen(search_limits.board, fen);
  hash_clear();
  // No input to read and no status lines to print: the poll only honours
  // the stop flag, which nothing sets, so the clock never cuts a run short.
  search_poll = search_poll_stop_only;
  search_request request;
  request.depth_limit = depth;
  request.quiet = true;
  const option_records records = options_read();
  request.options = records.search;
  request.tablebase = records.tablebase;
  search_start(request);
  return threads[0].search.nodes;
}

}  // namespace

int cli_bench(int argc, char** argv) {
  int depth = bench_default_depth;
  if (argc > 2 || (argc == 2 && !read_depth(argv[1], depth))) {
    std::fprintf(stderr, "usage: velmor bench [DEPTH]   (DEPTH 1..63, default %d)\n", bench_default_depth);
    return 1;
  }
  option_defaults();
  option_store("Hash", "16");
  option_store("Number of Threads", "1");
  option_store("OwnBook", "false");
  engine_init();
  hash_settle();

  std::uint64_t nodes = 0;
  const double start = now_real();
  for (const char* fen : bench_positions) nodes += bench_search(fen, depth);
  const double elapsed_ms = (now_real() - start) * 1000;
  search_limits.quiet = false;

  const double seconds = elapsed_ms / 1000;
  const double rate = seconds > 0 ? static_cast<double>(nodes) / seconds : 0;
  std::printf("Total time (ms) : %.0f\n", elapsed_ms);
  std::printf("Nodes searched  : %llu\n", static_cast<unsigned long long>(nodes));
  std::printf("Nodes/second    : %.0f\n", rate);
  return 0;
}
