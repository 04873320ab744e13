// The transposition table: one table of search results shared by every
// search thread, keyed by the full 64-bit position key.
//
// Consistency without locks: each entry is stored as 64 bits of check and
// 64 bits of data, in atomic words (two 32-bit halves each where 64-bit
// words are not native). The data packs move, depth, generation/bound and
// value; the check holds key XOR scramble(data),
// where scramble is a bijective 64-bit mix. A reader rebuilds the key as
// check XOR scramble(data) and takes the entry only when that equals the
// key it probes. Words of two different writes (even two writes of the same
// key) combine into a matching key only by a 2^-64 accident, so a reader
// never takes a move, depth, bound or value that was not written together
// with the key it matched. All words are accessed with relaxed atomics, so
// this also holds where 64-bit loads and stores are split in two.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "board/types.h"
#include "eval/score.h"
#include "search/thread_record.h"

constexpr int bound_upper = 1;
constexpr int bound_lower = 2;
constexpr int bound_exact = 3;

constexpr int hash_depth_hint = -127;
constexpr int hash_depth_empty = -128;

// One position's result as the table hands it out (a private copy).
struct hash_entry {
  std::uint64_t key;
  std::uint16_t move;
  std::int8_t depth;
  std::uint8_t gen_bound;  // generation << 4 | bound
  std::int16_t value;
};

// The largest table a budget may ask for, in megabytes: analysis machines
// have memory to spare, a 32-bit address space does not.
constexpr long hash_max_megabytes = sizeof(void*) >= 8 ? 65536 : 1024;
// The smallest budget taken as asked; below it the default size is used.
constexpr long hash_min_megabytes = 4;

// The stored form of an entry: 16 bytes, the check pair, then the data pair
// (move | depth << 16 | gen_bound << 24, then the value in the low 16 bits
// of the high word and bits 32..47 of the key above it). Where 64-bit words
// are native each pair is one atomic word; elsewhere two 32-bit ones, the
// low half first. The bytes are the same either way on a little-endian
// machine.
#if UINTPTR_MAX > 0xFFFFFFFFu
struct hash_cell {
  std::atomic<std::uint64_t> check;
  std::atomic<std::uint64_t> data;
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
#else
struct hash_cell {
  std::atomic<std::uint32_t> check_lo;
  std::atomic<std::uint32_t> check_hi;
  std::atomic<std::uint32_t> data_lo;
  std::atomic<std::uint32_t> data_hi;
};
#endif
static_assert(sizeof(hash_cell) == 16);

struct hash_table_record {
  hash_cell* entries;
  void* memory;  // the zeroed pages behind entries, released on reallocation
  std::size_t memory_bytes;
  bool settled;  // every page in place (hash_settle), large ones where given
  bool touched;  // a search has run on the table since its pages came back
  // Other threads search on the table, and the processor can ask for a line
  // to write: the prefetches ask for their lines writable (hash_share). On
  // the line of entries and index_mask, which every prefetch reads too.
  bool prefetch_for_write;
  std::size_t entry_count;
  std::size_t index_mask;
  int generation;
  int age_of[16];
  // By a cell's generation and bound byte: its claim to be replaced before
  // its depth counts, age_weight a search of age less one a bound step.
  std::int16_t replace_rank[256];
};

// Weights of a cell's claim to be replaced: an older search outweighs any
// depth, a ply of depth any bound.
constexpr int age_weight = 1024;
constexpr int depth_weight = 4;

extern hash_table_record hash_table;

// Entries (a power of two, at most 2^32) that a budget of so many megabytes
// buys; out-of-range budgets are brought into hash_min_megabytes ..
// hash_max_megabytes first.
std::size_t hash_entries_for_megabytes(long megabytes);

// A table this small (4 MB) is always asked for at once; a larger one
// that the system refuses is halved down towards it.
constexpr std::size_t hash_fallback_entries = std::size_t{1} << 18;

// A table never takes more than this fraction (1/divisor) of the machine's
// physical memory: beyond it a search would push the system into swapping
// or the out-of-memory killer.
constexpr unsigned hash_memory_share_divisor = 2;

// Sizes the table for a budget of so many megabytes (the option's value);
// it starts empty. Returns the entries obtained (fewer than asked when
// memory ran short).
std::size_t hash_allocate(long megabytes);
// Allocates n + 3 empty entries (n a power of two, at most 2^32), halving n
// while n is above hash_fallback_entries and the table would exceed its
// share of physical memory or the system refuses; returns the n obtained.
// Takes no time for its size: the pages are zeroed by the system as a
// search first touches them, or all at once by hash_settle. Fatal only
// when even the smallest size fails.
std::size_t hash_allocate_entries(std::size_t n);
// Empties every entry and resets generation and fill count; before the
// first allocation, only the counters. A settled table keeps its pages
// (the clear writes it over); a large unsettled one hands them back, and
// may be settled again.
void hash_clear();
// Puts every page of the table in place now, large pages where the system
// gives them, so that no search waits for a page of the table later. For
// a moment when no search waits (isready, the bench): it takes as long as
// writing the table once. Nothing for a settled table, or for one that a
// search has touched since its pages came back (its pages stay small).
void hash_settle();
// Starts a search's generation; the table counts as touched from here.
void hash_new_search();

bool hash_probe(std::uint64_t key, hash_entry& out);

// Whether other threads search on the table from the next search on. Only
// while no search runs; a search by one thread alone prefetches as before.
void hash_share(bool shared);

// Starts loading the cache line at p with the right to write it. Where the
// processor cannot ask for that (no PRFCHW), hash_share never has the table
// use it.
inline void prefetch_line_for_write(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
  // The compiler emits prefetchw only for a target that names PRFCHW.
  asm volatile("prefetchw %0" ::"m"(*static_cast<const char*>(p)));
#else
  __builtin_prefetch(p, 1);
#endif
}

// hash_prefetch's form for a shared table: out of line, so that the search
// by one thread alone keeps its code as compact as without it.
void hash_prefetch_writable(const hash_cell* cluster);

// Starts loading a key's cluster (which may straddle two cache lines), so
// that the probe a little later does not wait for memory. Nearly every node
// whose cluster is loaded writes its result there: on a shared table the
// line comes writable, so that the write does not wait for the other
// threads to give up their copies while the stores behind it pile up.
inline void hash_prefetch(std::uint64_t key) {
  const hash_cell* cluster = hash_table.entries + (static_cast<std::uint32_t>(key) & hash_table.index_mask);
  if (hash_table.prefetch_for_write) {
    hash_prefetch_writable(cluster);
    return;
  }
  __builtin_prefetch(cluster);
  __builtin_prefetch(cluster + 3);
}
// Stores a result for key, keeping a deeper one's depth, value and bound
// (and a move where the new result has none); writer is the writing
// thread's record, whose fresh-write count the fill count reads.
void hash_write(std::uint64_t key, int move, int depth, int bound, int value, search_thread_record& writer);

// A score as the table keeps it: mates counted from the node, not the root,
// and known results (beyond score_known) moved 40 a ply of height, never
// out of the known band. score_from_hash reads one back at a height; the
// bitbases' scores are read the same way.
int score_to_hash(int score, int height);
int score_from_hash(int value, int height);

// Per mille of the table the registered threads claimed in this search.
double hash_fill_permille();

// Reads entry i of the table as stored, without a key check (for tests and
// diagnostics; the key comes back garbled if the entry is torn).
hash_entry hash_read_slot(std::size_t i);
