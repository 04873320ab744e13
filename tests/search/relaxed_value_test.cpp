// The 64-bit counter in 32-bit halves that processors without 64-bit
// atomic words use; built here on every platform by asking for it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "search/thread_record.h"

using split_counter = relaxed_value<std::uint64_t, false>;

// Steps across the wrap of the low half, and plain assignments, read back
// exactly.
TEST(relaxed_value_halves, counts_across_the_low_half_wrap) {
  split_counter counter;
  EXPECT_EQ(static_cast<std::uint64_t>(counter), 0u);
  counter = 0xFFFFFFFEull;
  ++counter;
  EXPECT_EQ(static_cast<std::uint64_t>(counter), 0xFFFFFFFFull);
  ++counter;
  EXPECT_EQ(static_cast<std::uint64_t>(counter), 0x100000000ull);
  counter += 0xFFFFFFFFull;
  EXPECT_EQ(static_cast<std::uint64_t>(counter), 0x1FFFFFFFFull);
  counter += 3;
  EXPECT_EQ(static_cast<std::uint64_t>(counter), 0x200000002ull);
  counter = 0x123456789ABCDEFull;
  EXPECT_EQ(static_cast<std::uint64_t>(counter), 0x123456789ABCDEFull);
  counter = 0;
  EXPECT_EQ(static_cast<std::uint64_t>(counter), 0u);
}

// A reader beside the writer never sees a value torn between two high
// halves: every reading lies between the first and the last value and
// never goes back. Steps of a sixteenth of the low half's range make the
// low half wrap every sixteen steps.
TEST(relaxed_value_halves, a_reader_never_sees_a_torn_value) {
  constexpr std::uint64_t first = 0x2FFFFFFFFull;
  constexpr std::uint64_t step = 0x10000001ull;
  constexpr std::uint64_t steps = 20000000;
  split_counter counter;
  counter = first;
  std::atomic<bool> writing{true};
  std::atomic<bool> reading{false};
  std::uint64_t bad = 0, readings = 0;
  std::thread reader([&] {
    std::uint64_t last = first;
    reading = true;
    while (writing.load(std::memory_order_relaxed)) {
      const std::uint64_t seen = counter;
      bad += seen < last || seen > first + steps * step;
      last = seen;
      ++readings;
    }
  });
  while (!reading) std::this_thread::yield();
  for (std::uint64_t i = 0; i < steps; i++) counter += step;
  writing = false;
  reader.join();
  EXPECT_EQ(bad, 0u) << "of " << readings << " readings";
  EXPECT_EQ(static_cast<std::uint64_t>(counter), first + steps * step);
}
