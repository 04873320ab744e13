// The Syzygy table reader on arbitrary file contents, tried as every 3- and
// 4-man class, WDL and DTZ: a file is either refused at parsing or answers
// lookups of positions of its class with values in range or no value --
// never a read outside the bytes, a hang or a crash. The seeds are real
// tables.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "search/tablebase_file.h"

namespace {

const char* const class_names[] = {
    "KQvK",  "KRvK",  "KBvK",  "KNvK",  "KPvK",  "KQQvK", "KQRvK", "KQBvK", "KQNvK", "KQPvK", "KRRvK", "KRBvK",
    "KRNvK", "KRPvK", "KBBvK", "KBNvK", "KBPvK", "KNNvK", "KNPvK", "KPPvK", "KQvKQ", "KQvKR", "KQvKB", "KQvKN",
    "KQvKP", "KRvKR", "KRvKB", "KRvKN", "KRvKP", "KBvKB", "KBvKN", "KBvKP", "KNvKN", "KNvKP", "KPvKP",
};

// A small deterministic generator: the same input always probes the same
// positions.
std::uint64_t next_random(std::uint64_t& state) {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return state >> 33;
}

// A position of the class: distinct squares, no pawn on a last rank.
tb_position random_position(const tb_material& material, std::uint64_t& state) {
  tb_position p;
  std::uint64_t used = 0;
  const int swap = static_cast<int>(next_random(state) & 1);
  for (int c = 0; c < 2; ++c)
    for (int t = tb_pawn; t <= tb_king; ++t)
      for (int n = 0; n < material.count[c][t]; ++n) {
        int sq;
        do {
          sq = static_cast<int>(next_random(state) % 64);
        } while (((used >> sq) & 1) || (t == tb_pawn && (sq < 8 || sq >= 56)));
        used |= std::uint64_t{1} << sq;
        p.men[c ^ swap][t] |= std::uint64_t{1} << sq;
      }
  p.side_to_move = static_cast<int>(next_random(state) & 1);
  return p;
}

constexpr int positions_per_class = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Exactly the input's bytes, so that a read past them is caught.
  std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(bytes.get(), data, size);
  for (const char* name : class_names) {
    tb_material material;
    fuzz_require(tb_material_from_name(name, material));
    for (const bool dtz : {false, true}) {
      tb_file file;
      char reason[64];
      if (!tb_file_parse(file, bytes.get(), size, dtz, material, reason)) {
        fuzz_require(reason[0] != '\0');
        continue;
      }
      std::uint64_t state = size;
      for (int i = 0; i < positions_per_class; ++i) {
        const tb_position position = random_position(material, state);
        fuzz_require(tb_file_matches(file, position));
        if (!dtz) {
          int value = 99;
          if (tb_file_wdl(file, position, value)) fuzz_require(value >= -2 && value <= 2);
        } else {
          for (const int wdl : {-2, -1, 1, 2}) {
            int plies = -1;
            if (tb_file_dtz(file, position, wdl, plies) == tb_dtz_found)
              fuzz_require(plies >= 0 && plies <= 2 * 0xFFFF);
          }
        }
      }
    }
  }
  return 0;
}
