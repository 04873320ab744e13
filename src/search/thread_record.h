// The search part of one thread's record: what its search writes at every
// node (node count, selective depth, poll countdown) and the flags it reads
// there, its ordering memory and its evaluation tables; and the poll hook
// through which a running search lets its owner look at the clock and the
// input.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "eval/table_handles.h"
#include "search/history.h"

// Thrown through the search frames when a thread's search must end; caught
// only where a thread's iterative deepening starts. After it, only the
// result lines and the statistics may be trusted.
struct search_abort {};

// A value written by one thread and read, approximately, by others (node and
// speed totals). Relaxed loads and stores: no read-modify-write, no lock.
// A 64-bit integer on a processor without 64-bit atomic words (ARMv5) is
// kept in 32-bit halves instead (below): there every 64-bit access would be
// a call into libatomic and its locks, at every node.
template <typename T, bool native = std::atomic<T>::is_always_lock_free || !std::is_integral_v<T> || sizeof(T) != 8>
struct relaxed_value {
  std::atomic<T> value{};
  operator T() const { return value.load(std::memory_order_relaxed); }
  relaxed_value& operator=(T v) {
    value.store(v, std::memory_order_relaxed);
    return *this;
  }
  relaxed_value& operator+=(T v) {
    value.store(value.load(std::memory_order_relaxed) + v, std::memory_order_relaxed);
    return *this;
  }
  relaxed_value& operator++() { return *this += T(1); }
};

// The 64-bit counter of one writer in three 32-bit words: the high half is
// written twice, before and after the low half, in that order, and read in
// the opposite order; a reader that finds both copies equal holds a low
// half of that same high half. The high half changes only when the low one
// wraps, so the writer's usual step is one 32-bit load and store.
template <typename T>
struct relaxed_value<T, false> {
  std::atomic<std::uint32_t> high_first{0};
  std::atomic<std::uint32_t> low{0};
  std::atomic<std::uint32_t> high_second{0};
  operator T() const {
    for (;;) {
      const std::uint32_t second = high_second.load(std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_acquire);
      const std::uint32_t low_half = low.load(std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_acquire);
      const std::uint32_t first = high_first.load(std::memory_order_relaxed);
      if (first == second) return static_cast<T>(static_cast<std::uint64_t>(first) << 32 | low_half);
    }
  }
  relaxed_value& operator=(T v) {
    const std::uint64_t bits = static_cast<std::uint64_t>(v);
    high_first.store(static_cast<std::uint32_t>(bits >> 32), std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    low.store(static_cast<std::uint32_t>(bits), std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    high_second.store(static_cast<std::uint32_t>(bits >> 32), std::memory_order_relaxed);
    return *this;
  }
  relaxed_value& operator+=(T v) {
    const std::uint32_t old_low = low.load(std::memory_order_relaxed);
    const std::uint64_t sum = static_cast<std::uint64_t>(old_low) + static_cast<std::uint64_t>(v);
    if (sum >> 32 == 0) {
      low.store(static_cast<std::uint32_t>(sum), std::memory_order_relaxed);
      return *this;
    }
    // Only the writer changes the high half: its own copy is current.
    return *this = static_cast<T>((static_cast<std::uint64_t>(high_first.load(std::memory_order_relaxed)) << 32) + sum);
  }
  relaxed_value& operator++() { return *this += T(1); }
};

// Nodes between two polls of a thread.
constexpr int poll_interval_nodes = 10000;

// Search threads at most, the main thread included.
constexpr int max_threads = 16;

// Bytes of the cache line that no two threads' records may share.
constexpr int cache_line_bytes = 64;

// Passed by reference down every search frame. The first cache line holds
// what the thread writes at every node (read, approximately, by others);
// the rest is the thread's alone.
struct alignas(cache_line_bytes) search_thread_record {
  relaxed_value<std::uint64_t> nodes;
  int poll_countdown = poll_interval_nodes;  // nodes left before the next poll
  int poll_interval = poll_interval_nodes;
  int seldepth = 0;         // greatest height reached
  int depth = 0;            // the iteration being searched
  int check_plies = 0;      // quiescence plies with quiet checks, at the search start
  int check_ply_limit = 0;  // quiescence ply below which quiet checks stop
  // Table entries this thread has claimed in the current search (its first
  // write to an entry of an older generation), for the table's fill count.
  relaxed_value<std::uint32_t> fresh_writes;
  std::atomic<bool> stop{false};  // the owner wants this thread's search to end
  int index = 0;                  // 0 for the main thread, 1.. for the workers
  alignas(cache_line_bytes) ordering_record ordering;
  eval_tables eval;
};

// Every thread's search part by index, registered by whoever assembles the
// records before any search; the table's fill count walks them. Null for a
// slot no record holds.
extern search_thread_record* search_thread_parts[max_threads];

// Run by a thread when its poll countdown runs out. May throw search_abort
// to end that thread's search; must not touch the thread's board.
using search_poll_function = void (*)(search_thread_record& thread);

// The installed poll; search_poll_stop_only until an owner installs its own.
// Set only while no search runs.
extern search_poll_function search_poll;

// The poll of a search with no owner watching: ends the thread's search
// once its stop flag is set.
void search_poll_stop_only(search_thread_record& thread);

// Node-count hook, run at every node the search enters. The countdown stays
// inline; only when it runs out does the call go through the poll pointer.
inline void count_node(search_thread_record& thread) {
  thread.nodes += 1;
  if (--thread.poll_countdown <= 0) {
    thread.poll_countdown += thread.poll_interval;
    search_poll(thread);
  }
}

// Notes a height reached for the thread's selective depth.
inline void note_height(int height, search_thread_record& thread) {
  if (height > thread.seldepth) thread.seldepth = height;
}

// Zeroes the thread's counters and stop flag and restarts its countdown.
void search_thread_reset(search_thread_record& thread);
