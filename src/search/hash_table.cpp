#include "search/hash_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "base/platform.h"
#include "base/services.h"
#include "search/thread_record.h"

hash_table_record hash_table;

namespace {

// Unsettled tables from this size on are cleared by handing their pages
// back.
constexpr std::size_t lazy_clear_bytes = std::size_t{64} << 20;

// Bijective mix of the data word: any change in any data bit changes about
// half the check bits, so words of different writes never pass as a pair.
constexpr std::uint64_t scramble(std::uint64_t x) {
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 32;
  return x;
}

// The depth byte is stored biased, so that the empty marker, and with it a
// whole empty cell, is all zero bits: a table of zeroed pages is empty
// without being written.
constexpr int depth_bias = -hash_depth_empty;

// Sixteen bits of the key that never pick the cluster ride in the data
// word's top: a cell whose tag differs holds another key, found without
// the check's mix. A cell that does hold the key carries its tag, so the
// tag passes over no cell the full check would take.
constexpr int key_tag_shift = 32;
constexpr int data_tag_shift = 48;
constexpr std::uint32_t key_tag(std::uint64_t key) { return static_cast<std::uint16_t>(key >> key_tag_shift); }
constexpr std::uint32_t data_tag(std::uint64_t data) { return static_cast<std::uint32_t>(data >> data_tag_shift); }

constexpr std::uint64_t pack_data(std::uint64_t key, int move, int depth, int gen_bound, int value) {
  std::uint32_t lo = static_cast<std::uint32_t>(move & 0xFFFF) |
                     static_cast<std::uint32_t>((depth + depth_bias) & 0xFF) << 16 |
                     static_cast<std::uint32_t>(gen_bound & 0xFF) << 24;
  std::uint32_t hi = static_cast<std::uint32_t>(value & 0xFFFF) | key_tag(key) << (data_tag_shift - 32);
  return static_cast<std::uint64_t>(hi) << 32 | lo;
}

inline int unpack_depth(std::uint64_t data) { return static_cast<int>((data >> 16) & 0xFF) - depth_bias; }

// scramble(0) is 0, so an all-zero cell reads as key 0 with the empty depth,
// exactly the cell an explicit clear would write.
static_assert(pack_data(0, 0, hash_depth_empty, 0, 0) == 0 && scramble(0) == 0);

#if UINTPTR_MAX > 0xFFFFFFFFu
inline std::uint64_t load_data(const hash_cell& c) { return c.data.load(std::memory_order_relaxed); }
inline std::uint64_t load_check(const hash_cell& c) { return c.check.load(std::memory_order_relaxed); }

inline void load_cell(const hash_cell& c, std::uint64_t& check, std::uint64_t& data) {
  data = load_data(c);
  check = load_check(c);
}

inline void store_cell(hash_cell& c, std::uint64_t key, std::uint64_t data) {
  c.data.store(data, std::memory_order_relaxed);
  c.check.store(key ^ scramble(data), std::memory_order_relaxed);
}
#else
inline std::uint64_t load_data(const hash_cell& c) {
  std::uint32_t dlo = c.data_lo.load(std::memory_order_relaxed);
  std::uint32_t dhi = c.data_hi.load(std::memory_order_relaxed);
  return static_cast<std::uint64_t>(dhi) << 32 | dlo;
}
inline std::uint64_t load_check(const hash_cell& c) {
  std::uint32_t clo = c.check_lo.load(std::memory_order_relaxed);
  std::uint32_t chi = c.check_hi.load(std::memory_order_relaxed);
  return static_cast<std::uint64_t>(chi) << 32 | clo;
}

inline void load_cell(const hash_cell& c, std::uint64_t& check, std::uint64_t& data) {
  data = load_data(c);
  check = load_check(c);
}

inline void store_cell(hash_cell& c, std::uint64_t key, std::uint64_t data) {
  std::uint64_t check = key ^ scramble(data);
  c.data_lo.store(static_cast<std::uint32_t>(data), std::memory_order_relaxed);
  c.data_hi.store(static_cast<std::uint32_t>(data >> 32), std::memory_order_relaxed);
  c.check_lo.store(static_cast<std::uint32_t>(check), std::memory_order_relaxed);
  c.check_hi.store(static_cast<std::uint32_t>(check >> 32), std::memory_order_relaxed);
}
#endif

inline void unpack(std::uint64_t key, std::uint64_t data, hash_entry& out) {
  out.key = key;
  out.move = static_cast<std::uint16_t>(data & 0xFFFF);
  out.depth = static_cast<std::int8_t>(unpack_depth(data));
  out.gen_bound = static_cast<std::uint8_t>(data >> 24);
  out.value = static_cast<std::int16_t>(static_cast<std::uint16_t>(data >> 32));
}

void set_ages() {
  for (int g = 0; g < 16; g++) hash_table.age_of[g] = (hash_table.generation - g + 16) % 16;
  for (int gen_bound = 0; gen_bound < 256; gen_bound++)
    hash_table.replace_rank[gen_bound] =
        static_cast<std::int16_t>(age_weight * hash_table.age_of[gen_bound >> 4] - (gen_bound & 3));
}

// A cell's claim to be replaced, from its age, its depth and its bound,
// with its place in the cluster (0..3) in the two lowest bits. The stored
// depth byte is the depth plus a constant, which moves every rank alike.
inline int cell_rank(std::uint64_t data, int place) {
  const int gen_bound = static_cast<std::uint8_t>(data >> 24);
  const int depth_byte = static_cast<std::uint8_t>(data >> 16);
  return (hash_table.replace_rank[gen_bound] - depth_weight * depth_byte) * 4 + (3 - place);
}
inline int rank_place(int rank) { return 3 - (rank & 3); }

void zero_fresh_writes() {
  for (search_thread_record* record : search_thread_parts)
    if (record) record->fresh_writes = 0;
}

void hash_reset_counters() {
  hash_table.generation = 0;
  set_ages();
  zero_fresh_writes();
}

// Whether the processor has prefetchw: not every x86 one promises it.
bool processor_prefetches_for_write() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (ecx & bit_PRFCHW) != 0;
#else
  return true;
#endif
}

// Only the owning thread writes its count, in the record it writes at every
// node anyway: a load and a store on a line it holds, no locked instruction.
inline void count_fresh_write(search_thread_record& writer) { ++writer.fresh_writes; }

}  // namespace

std::size_t hash_entries_for_megabytes(long megabytes) {
  if (megabytes < hash_min_megabytes) megabytes = hash_min_megabytes;
  if (megabytes > hash_max_megabytes) megabytes = hash_max_megabytes;
  std::uint64_t budget = static_cast<std::uint64_t>(megabytes) << 20;
  std::uint64_t slots = budget / sizeof(hash_cell);
  std::uint64_t n = 1;
  while (n * 2 <= slots) n *= 2;
  return static_cast<std::size_t>(n);
}

std::size_t hash_allocate(long megabytes) { return hash_allocate_entries(hash_entries_for_megabytes(megabytes)); }

std::size_t hash_allocate_entries(std::size_t n) {
  release_zeroed_pages(hash_table.memory, hash_table.memory_bytes);
  hash_table.memory = nullptr;
  hash_table.memory_bytes = 0;
  hash_table.entries = nullptr;
  hash_table.entry_count = 0;
  // Probes land anywhere in the table, so on a big table nearly every one
  // misses the address-translation cache as well; large pages avoid most
  // of that. They need the table to start on a large-page boundary.
  auto alignment = [](std::size_t bytes) {
    return bytes >= (std::size_t{4} << 20) ? (std::size_t{2} << 20) : std::size_t{64};
  };
  auto block_bytes = [&](std::size_t entries) {
    const std::size_t bytes = (entries + 3) * sizeof(hash_cell);
    return bytes + alignment(bytes);
  };
  // The pages arrive on first touch, so an address-space reservation the
  // system grants may still be memory it cannot back; more than this share
  // of the machine would end the session through the out-of-memory killer
  // in mid-search instead of here.
  const unsigned long long share = physical_memory_bytes() / hash_memory_share_divisor;
  while (n > hash_fallback_entries && share != 0 && block_bytes(n) > share) n /= 2;
  // A size the machine cannot give is halved until it can: a large Hash
  // must not end the session. The smallest table left is fatal to miss.
  void* memory = nullptr;
  while (n > hash_fallback_entries) {
    memory = zeroed_pages(block_bytes(n));
    if (memory != nullptr) break;
    n /= 2;
  }
  if (memory == nullptr) memory = zeroed_pages(block_bytes(n));
  if (memory == nullptr) fatal_error("hash_allocate(): no memory for %lu entries\n", static_cast<unsigned long>(n));
  const std::size_t count = n + 3;
  const std::size_t bytes = count * sizeof(hash_cell);
  const std::size_t align = alignment(bytes);
  std::uintptr_t at = reinterpret_cast<std::uintptr_t>(memory);
  at = (at + align - 1) & ~static_cast<std::uintptr_t>(align - 1);
  hash_table.memory = memory;
  hash_table.memory_bytes = block_bytes(n);
  hash_table.entries = reinterpret_cast<hash_cell*>(at);
  hash_table.settled = false;
  hash_table.touched = false;
  // Zeroed pages are empty cells already: nothing is written here, so the
  // first go that waits for this set-up does not pay for the table's size.
  hash_table.entry_count = count;
  hash_table.index_mask = n - 1;
  hash_reset_counters();
  return n;
}

void hash_clear() {
  // All-zero cells are empty; no search runs meanwhile. A settled or small
  // table is written over, so that its pages stay in place for the next
  // search; a large unsettled one hands its pages back rather than keep
  // the caller waiting, which leaves it untouched, to be settled again.
  if (hash_table.memory != nullptr) {
    if (hash_table.settled || hash_table.memory_bytes < lazy_clear_bytes) {
      std::memset(hash_table.memory, 0, hash_table.memory_bytes);
    } else {
      rezero_pages(hash_table.memory, hash_table.memory_bytes);
      hash_table.touched = false;
    }
  }
  hash_reset_counters();
}

void hash_settle() {
  if (hash_table.memory == nullptr || hash_table.settled || hash_table.touched) return;
  // Where large pages come as a block of their own, the table, empty still,
  // moves to one: it starts on a large-page boundary, which meets any
  // alignment the table needs.
  if (void* large = large_zeroed_pages(hash_table.memory_bytes)) {
    release_zeroed_pages(hash_table.memory, hash_table.memory_bytes);
    hash_table.memory = large;
    hash_table.entries = static_cast<hash_cell*>(large);
  } else {
    settle_pages(hash_table.memory, hash_table.memory_bytes);
  }
  hash_table.settled = true;
}

void hash_new_search() {
  hash_table.touched = true;
  hash_table.generation = (hash_table.generation + 1) % 16;
  set_ages();
  zero_fresh_writes();
}

void hash_share(bool shared) {
  static const bool prefetches_for_write = processor_prefetches_for_write();
  hash_table.prefetch_for_write = shared && prefetches_for_write;
}

[[gnu::noinline]] void hash_prefetch_writable(const hash_cell* cluster) {
  prefetch_line_for_write(cluster);
  prefetch_line_for_write(cluster + 3);
}

bool hash_probe(std::uint64_t key, hash_entry& out) {
  const hash_cell* cluster = hash_table.entries + (static_cast<std::uint32_t>(key) & hash_table.index_mask);
  const std::uint32_t tag = key_tag(key);
  for (int i = 0; i < 4; i++) {
    const std::uint64_t data = load_data(cluster[i]);
    if (data_tag(data) != tag) continue;
    if ((load_check(cluster[i]) ^ scramble(data)) == key) {
      unpack(key, data, out);
      return true;
    }
  }
  return false;
}

void hash_write(std::uint64_t key, int move, int depth, int bound, int value, search_thread_record& writer) {
  hash_cell* cluster = hash_table.entries + (static_cast<std::uint32_t>(key) & hash_table.index_mask);
  const int generation = hash_table.generation;
  // The entry of the same key, if the cluster holds one, is updated.
  const std::uint32_t tag = key_tag(key);
  std::uint64_t data_of[4];
  for (int i = 0; i < 4; i++) {
    const std::uint64_t data = load_data(cluster[i]);
    data_of[i] = data;
    if (data_tag(data) != tag) continue;
    if ((load_check(cluster[i]) ^ scramble(data)) == key) {
      hash_entry e;
      unpack(key, data, e);
      if ((e.gen_bound >> 4) != generation) count_fresh_write(writer);
      if (e.depth > depth) {
        int kept_move = e.move != 0 ? e.move : move;
        store_cell(cluster[i], key, pack_data(key, kept_move, e.depth, generation << 4 | (e.gen_bound & 3), e.value));
      } else {
        int kept_move = move != 0 ? move : e.move;
        store_cell(cluster[i], key, pack_data(key, kept_move, depth, generation << 4 | bound, value));
      }
      return;
    }
  }
  // Else the one that ranks highest for replacement is: oldest, then
  // shallowest, then weakest bound; the first of equals. Each rank carries
  // the cell's place below it, earlier places higher, so that the largest
  // rank names its cell and settles ties at once; taken by maxima, as which
  // cell wins follows no pattern a branch could learn.
  int best_rank = cell_rank(data_of[0], 0);
  for (int i = 1; i < 4; i++) best_rank = std::max(best_rank, cell_rank(data_of[i], i));
  const int best = rank_place(best_rank);
  if ((static_cast<std::uint8_t>(data_of[best] >> 24) >> 4) != generation) count_fresh_write(writer);
  store_cell(cluster[best], key, pack_data(key, move, depth, generation << 4 | bound, value));
}

int score_to_hash(int s, int h) {
  if (s < -score_mate_band) return s - h;
  if (s == -score_mate_band) return s;
  if (s < -score_known) {
    int v = s - 40 * h;
    return v > -score_mate_band + 1 ? v : -score_mate_band + 1;
  }
  if (s <= score_known) return s;
  if (s < score_mate_band) {
    int v = s + 40 * h;
    return v < score_mate_band - 1 ? v : score_mate_band - 1;
  }
  if (s == score_mate_band) return s;
  return s + h;
}

int score_from_hash(int v, int h) {
  if (v < -score_mate_band) return v + h;
  if (v == -score_mate_band) return v;
  if (v < -score_known) {
    int s = v + 40 * h;
    return s < -score_known_floor ? s : -score_known_floor;
  }
  if (v <= score_known) return v;
  if (v < score_mate_band) {
    int s = v - 40 * h;
    return s > score_known_floor ? s : score_known_floor;
  }
  if (v == score_mate_band) return v;
  return v - h;
}

double hash_fill_permille() {
  if (hash_table.entry_count == 0) return 0.0;
  std::uint64_t writes = 0;
  for (const search_thread_record* record : search_thread_parts)
    if (record) writes += record->fresh_writes;
  double fill = 1000.0 * static_cast<double>(writes) / static_cast<double>(hash_table.entry_count);
  return fill < 1000.0 ? fill : 1000.0;
}

hash_entry hash_read_slot(std::size_t i) {
  std::uint64_t check, data;
  load_cell(hash_table.entries[i], check, data);
  hash_entry e;
  unpack(check ^ scramble(data), data, e);
  return e;
}
